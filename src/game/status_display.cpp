// Health bar, crosshair, status line and frames-per-second text. The bar and the texts are
// drawn again only when what they show has changed.
#include "game/status_display.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "render/frame_buffer.h"

namespace bf {

void drawHealthBar(GameState& state)
{
    if (state.health == state.healthShown && state.cheat == state.cheatShown)
        return;
    state.healthShown = state.health;
    // The 16-bit product overflows below health -102 (many fireballs in one frame); each failing
    // end then stays 0, which draws the bar all red.
    int16_t colouredEnd =
        guardedValue(state, int16_t{0}, [&] { return roundToInt16(toInt16(int64_t{state.health} * 319) / 100.0f); });
    int16_t redStart = guardedValue(
        state, int16_t{0}, [&] { return roundToInt16(toInt16(int64_t{state.health} * 319) / 100.0f + 1.0f); });
    const int16_t colour = toInt16(state.cheat * 14 + 1);
    for (int16_t row = 194; row <= 199; ++row) {
        int16_t left = 0;
        int16_t right = 319;
        fillRow(state, left, colouredEnd, row, colour);
        fillRow(state, redStart, right, row, 4);
    }
    state.cheatShown = state.cheat;
}

void drawCrosshair(GameState& state)
{
    state.spanBothPixels = 1;
    const int16_t colour = state.cooldown > 0 ? 15 : 0;
    int16_t left = 155;
    int16_t right = 166;
    fillRow(state, left, right, 100, colour);
    int16_t top = 96;
    int16_t bottom = 104;
    fillColumn(state, 160, top, bottom, toInt16(15 - colour));
    state.spanBothPixels = 0;
}

void showStatus(GameState& state, Machine& machine)
{
    Console& console = machine.console();
    const int16_t weapon = state.weapon;
    if (state.weaponShown != weapon || state.killsShown < state.kills ||
        state.ammo[weapon] != state.ammoShown[weapon]) {
        console.locate(1, 10);
        console.print(state.weaponName, LineEnd::stay);
        console.printNumber(" ###", state.ammo[weapon], LineEnd::stay);
        console.printNumber(" ammo ### ", state.kills, LineEnd::stay);
        console.print("kill", LineEnd::stay);
        // A space, so that the first kill also overwrites the "s" shown before it.
        console.print(state.kills == 1 ? " " : "s", LineEnd::stay);
        state.weaponShown = weapon;
        state.killsShown = state.kills;
        state.ammoShown[weapon] = state.ammo[weapon];
    }
    if (state.framesPerSecond != state.fpsShown) {
        console.locate(1, 1);
        console.printNumber("### fps", state.framesPerSecond, LineEnd::stay);
        state.fpsShown = state.framesPerSecond;
    }
}

}  // namespace bf
