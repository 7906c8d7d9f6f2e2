#include "game/frame_loop.h"

#include "combat/enemies.h"
#include "combat/health_packs.h"
#include "combat/weapons.h"
#include "core/error_trap.h"
#include "core/game_keys.h"
#include "core/game_state.h"
#include "game/keyboard_handler.h"
#include "game/machine_code.h"
#include "game/player_movement.h"
#include "game/screen_copy.h"
#include "game/start_up.h"
#include "game/status_display.h"
#include "machine/machine.h"
#include "render/draw_list.h"
#include "render/raycaster.h"
#include "world/live_map.h"

namespace bf {

namespace {

// Screen rows 8 to 199: from byte 2560 of the frame buffer to the same byte of video memory.
constexpr uint16_t VIEW_FIRST_BYTE = 2560;
constexpr uint16_t VIEW_BYTE_COUNT = 61440;

void countFrames(GameState& state, Machine& machine)
{
    // More frames than the counter holds within one second of the clock (a clock standing
    // still): only the count is skipped, and the new second still shows it and starts again.
    guarded(state, [&] { state.framesCounted = toInt16(state.framesCounted + 1); });
    if (floorToInt32(machine.clock()) != state.countedSecond) {
        state.framesPerSecond = state.framesCounted;
        state.framesCounted = 0;
        state.countedSecond = floorToInt32(machine.clock());
    }
}

// The smoothed frame time; a clock that went backwards (midnight) or a frame slower than a
// tenth of a second counts as exactly 0.1 s.
void measureFrameTime(GameState& state, Machine& machine)
{
    state.frameTime = state.frameTime * 0.7f + (machine.clock() - state.frameClock) * 0.3f;
    state.frameClock = machine.clock();
    if (state.frameTime > 0.1f || state.frameTime < 0.0f)
        state.frameTime = 0.1f;
    state.frameTicks = 14.0f * state.frameTime;
}

int16_t countKills(const GameState& state)
{
    int16_t kills = 0;
    for (const EnemyRecord& enemy : state.Enemy)
        if (enemy.health <= 0)
            ++kills;
    return kills;
}

}  // namespace

bool runFrame(GameState& state, Machine& machine)
{
    // Every step runs under the trap as a whole too, so that a fault inside a procedure that
    // escaped its own statement still leaves the rest of the frame running.
    auto step = [&state](auto&& statement) { guarded(state, statement); };

    state.viewX = state.playerX;
    state.viewY = state.playerY;
    step([&] { state.viewAngle = toInt16(modulo(roundToInt32(state.playerAngle + 1960.0f), 1800)); });

    step([&] { renderView(state, machine, state.viewX, state.viewY, state.viewAngle); });
    step([&] { countFrames(state, machine); });
    step([&] { state.roundedAngle = roundToInt16(state.playerAngle); });
    step([&] { measureFrameTime(state, machine); });
    state.cooldown = state.cooldown - float(state.shotSlots) * state.frameTicks;

    step([&] { updateWeapons(state, machine); });
    step([&] { movePlayer(state, machine); });
    step([&] { clearMapMarks(state); });
    step([&] { updateEnemies(state, machine); });
    if (state.cheat == 1)
        state.health = 100;
    step([&] { drawHealthBar(state); });
    step([&] { updateHealthPacks(state); });
    step([&] { drawObjects(state); });
    step([&] { drawCrosshair(state); });
    step([&] {
        copyToScreen(
            machine, {FRAME_BUFFER_SEGMENT, VIEW_FIRST_BYTE}, {VIDEO_SEGMENT, VIEW_FIRST_BYTE}, VIEW_BYTE_COUNT);
    });
    step([&] { showStatus(state, machine); });
    // Picture and status texts reach the player together.
    machine.showFrame();

    state.kills = countKills(state);
    return state.kills < GameState::ENEMY_COUNT && state.KeyTable[KEY_ESC] != 1 && state.health > 0;
}

bool gameWon(const GameState& state) { return state.kills == GameState::ENEMY_COUNT && state.health > 0; }

const char* closingMessage(const GameState& state)
{
    return gameWon(state) ? "President Borvik, you made it!" : "You die";
}

void endSequence(GameState& state, Machine& machine)
{
    machine.console().locate(2, 1);
    keyboardOff(state, machine);
    machine.console().print(closingMessage(state), LineEnd::newLine);
    machine.showFrame();

    // Half a second of clock readings; a clock that falls back past midnight ends the wait too.
    // One reading gives both the deadline and the first comparison, so that midnight between
    // two readings cannot leave a deadline the clock will not reach for a day.
    float previous = machine.clock();
    const float endDeadline = previous + 0.5f;
    for (float now = previous; now <= endDeadline && now >= previous; now = machine.clock()) {
        previous = now;
        machine.idle();
    }
    machine.waitSecondOrKey();
}

GameProgress runGame(GameState& state, Machine& machine, FrameObserver& observer)
{
    startUp(state, machine);
    GameProgress progress;
    playFrames(state, machine, observer, progress);
    return progress;
}

void playFrames(GameState& state, Machine& machine, FrameObserver& observer, GameProgress& progress)
{
    while (!progress.ended && observer.beforeFrame(progress.framesCompleted + 1)) {
        machine.deliverKeys();
        const bool goesOn = runFrame(state, machine);
        ++progress.framesCompleted;
        observer.afterFrame(progress.framesCompleted);
        if (!goesOn) {
            endSequence(state, machine);
            progress.ended = true;
        }
    }
}

}  // namespace bf
