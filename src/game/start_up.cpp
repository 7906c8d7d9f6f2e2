#include "game/start_up.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/level_data.h"
#include "game/keyboard_handler.h"
#include "game/machine_code.h"
#include "game/title_screen.h"
#include "machine/machine.h"
#include "render/textures.h"
#include "render/trig_tables.h"

#include <cmath>

namespace bf {

namespace {

// Each enemy on the centre of a random free cell of columns 1 to 59 and rows 1 to 29. Neither
// the player's cell nor the other enemies are avoided.
void placeEnemies(GameState& state, Machine& machine)
{
    for (int i = 0; i <= GameState::ENEMY_LAST; ++i) {
        EnemyRecord& enemy = state.Enemy[i];
        enemy.health = 100;
        do {
            enemy.x = std::floor(machine.random() * float(GameState::MAP_COLUMNS - 1) + 1.0f) + 0.5f;
            enemy.y = std::floor(machine.random() * float(GameState::MAP_ROWS - 1) + 1.0f) + 0.5f;
        } while (state.WorldMap(floorToInt16(enemy.x), floorToInt16(enemy.y)) != 0);
    }
}

void placeHealthPacks(GameState& state)
{
    struct Place {
        float x, y;
    };
    static constexpr Place places[GameState::PACK_COUNT] = {{16.0f, 26.0f}, {18.0f, 21.5f}, {56.0f, 26.0f}};
    for (int p = 0; p < GameState::PACK_COUNT; ++p) {
        state.HealthPack[p].present = 1;
        state.HealthPack[p].x = places[p].x;
        state.HealthPack[p].y = places[p].y;
    }
}

}  // namespace

// The size constants are fixed in GameState and every table exists with it, zero-filled, so the
// steps that set constants and create tables have nothing left to do here.
void startUp(GameState& state, Machine& machine)
{
    showTitle(state, machine);

    // The tables the machine code reaches get their real-mode addresses.
    mapMachineMemory(state, machine);

    state.spanBothPixels = 0;
    machine.setGraphicsMode();
    buildTables(state);
    loadMachineCode(state, machine);
    keyboardOn(state, machine);

    state.shotSlots = 1;
    state.weaponName = " plasma gun";
    state.ammo[0] = 35;
    state.ammo[1] = 300;

    state.errorTrapInstalled = 1;

    state.playerX = 17.5f;
    state.playerY = 27.5f;
    state.playerAngle = 1190.0f;

    for (int k = 0; k < 6; ++k)
        guarded(state, [&] { state.FigureColours[k] = toInt16(readLevelInteger(state)); });
    // The text item after the colours is read and not used.
    guarded(state, [&] { readLevelText(state); });

    state.health = 100;

    // The world is built from the generator's fixed start, so it looks the same on every run;
    // only what is drawn after the seeding differs.
    buildWorld(state, machine);
    machine.seedRandom(machine.clock());

    placeEnemies(state, machine);
    state.frameClock = machine.clock();
    state.Enemy[GameState::ROBOT].health = 1200;
    placeHealthPacks(state);
}

}  // namespace bf
