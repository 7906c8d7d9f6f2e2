#include "game/frame_loop.h"

#include "combat/enemies.h"
#include "combat/health_packs.h"
#include "combat/weapons.h"
#include "game/error_trap.h"
#include "game/game_keys.h"
#include "game/game_state.h"
#include "game/player_movement.h"
#include "game/start_up.h"
#include "game/status_display.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/real_mode_memory.h"
#include "render/draw_list.h"
#include "render/frame_buffer.h"
#include "render/raycaster.h"
#include "render/textures.h"

namespace bf {

namespace {

// Screen rows 8 to 199: from byte 2560 of the frame buffer to the same byte of video memory.
constexpr uint16_t VIEW_FIRST_BYTE = 2560;
constexpr uint16_t VIEW_BYTE_COUNT = 61440;

void countFrames(GameState& state, Platform& platform)
{
    state.framesCounted = toInt16(state.framesCounted + 1);
    if (floorToInt32(platform.clock()) != state.countedSecond) {
        state.framesPerSecond = state.framesCounted;
        state.framesCounted = 0;
        state.countedSecond = floorToInt32(platform.clock());
    }
}

// The smoothed frame time; a clock that went backwards (midnight) or a frame slower than a
// tenth of a second counts as exactly 0.1 s.
void measureFrameTime(GameState& state, Platform& platform)
{
    state.frameTime = state.frameTime * 0.7f + (platform.clock() - state.frameClock) * 0.3f;
    state.frameClock = platform.clock();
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

} // namespace

bool runFrame(GameState& state, Platform& platform)
{
    // Every step runs under the trap as a whole too, so that a fault inside a procedure that
    // escaped its own statement still leaves the rest of the frame running.
    auto step = [&state](auto&& statement) { guarded(state, statement); };

    state.viewX = state.playerX;
    state.viewY = state.playerY;
    step([&] { state.viewAngle = toInt16(modulo(roundToInt32(state.playerAngle + 1960.0f), 1800)); });

    step([&] { renderView(state, platform, state.viewX, state.viewY, state.viewAngle); });
    step([&] { countFrames(state, platform); });
    step([&] { state.roundedAngle = roundToInt16(state.playerAngle); });
    step([&] { measureFrameTime(state, platform); });
    state.cooldown = state.cooldown - float(state.shotSlots) * state.frameTicks;

    step([&] { updateWeapons(state, platform); });
    step([&] { movePlayer(state, platform); });
    step([&] { clearMapMarks(state); });
    step([&] { updateEnemies(state, platform); });
    if (state.cheat == 1)
        state.health = 100;
    step([&] { drawHealthBar(state); });
    step([&] { updateHealthPacks(state); });
    step([&] { drawObjects(state); });
    step([&] { drawCrosshair(state); });
    step([&] {
        copyToScreen(state, platform, FRAME_BUFFER_SEGMENT, VIEW_FIRST_BYTE, VIDEO_SEGMENT, VIEW_FIRST_BYTE,
                     VIEW_BYTE_COUNT);
    });
    step([&] { showStatus(state, platform); });
    // Picture and status texts reach the player together.
    platform.showFrame();

    state.kills = countKills(state);
    return state.kills < GameState::ENEMY_COUNT && state.KeyTable[KEY_ESC] != 1 && state.health > 0;
}

bool gameWon(const GameState& state)
{
    return state.kills == GameState::ENEMY_COUNT && state.health > 0;
}

const char* closingMessage(const GameState& state)
{
    return gameWon(state) ? "President Borvik, you made it!" : "You die";
}

void endSequence(GameState& state, Platform& platform)
{
    platform.console().locate(2, 1);
    keyboardOff(state, platform);
    platform.console().print(closingMessage(state), LineEnd::newLine);
    platform.showFrame();

    // Half a second of clock readings; a clock that falls back past midnight ends the wait too.
    // One reading gives both the deadline and the first comparison, so that midnight between
    // two readings cannot leave a deadline the clock will not reach for a day.
    float previous = platform.clock();
    const float endDeadline = previous + 0.5f;
    for (float now = previous; now <= endDeadline && now >= previous; now = platform.clock()) {
        previous = now;
        platform.idle();
    }
    platform.waitSecondOrKey();
}

void runGame(GameState& state, Platform& platform)
{
    startUp(state, platform);
    while (runFrame(state, platform)) {
    }
    endSequence(state, platform);
}

} // namespace bf
