// The enemies' fireballs: the launch toward the player, the flight, and the hit on the player.
#include "combat/fireballs.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "world/live_map.h"
#include "world/movement_probe.h"

#include <cmath>

namespace bf {
namespace {

void flyFireball(GameState& state, int e)
{
    FireballRecord& ball = state.Fireball[e];
    ball.x += ball.vx * state.frameTime;
    ball.y += ball.vy * state.frameTime;
    const float dx = ball.x - state.viewX;
    const float dy = ball.y - state.viewY;
    bearingTo(dy, dx, state.fireballBearing);
    const int16_t bearing = roundToInt16(state.fireballBearing * 5.0f);
    ball.distance = std::sqrt(dy * dy + dx * dx + 0.01f);
    state.DrawList.depth[20 + e] = ball.distance;

    if (ball.distance < 0.5f) {
        const float strength = e == GameState::ROBOT ? 2.0f : 1.0f;
        // Conversions of reals to 16-bit integers: the statements where an overflow could arise.
        guarded(state, [&] {
            state.health = roundToInt16(static_cast<float>(state.health) - ball.life / 4.0f - 2.5f * strength);
        });
        ball.active = 0;
        state.velocityX += ball.vx * 0.05f;
        state.velocityY += ball.vy * 0.05f;
    }

    // Placed with the angle after this frame's turn, unlike the walls and the enemies.
    guarded(state, [&] {
        const int32_t column = roundToInt32(static_cast<float>(bearing) - state.playerAngle + 1800.0f);
        ball.screenX = toInt16(modulo(column, GameState::ANGLE_STEPS));
    });
    guarded(state, [&] { ball.radius = roundToInt16(30.0f / ball.distance); });
}

}  // namespace

void launchFireball(GameState& state, Machine& machine, int e)
{
    FireballRecord& ball = state.Fireball[e];
    const EnemyRecord& enemy = state.Enemy[e];
    ball.life = machine.random() + 20.0f;
    ball.active = 1;
    ball.x = enemy.x;
    ball.y = enemy.y;
    // The enemy's bearing points from the viewer to it: half a turn more points back at the viewer.
    const int towardsViewer = (enemy.bearing + 900) % GameState::ANGLE_STEPS;
    ball.vx = state.CosineTable[towardsViewer] * 7.0f;
    ball.vy = state.SineTable[towardsViewer] * 7.0f;
}

void updateFireball(GameState& state, int e)
{
    FireballRecord& ball = state.Fireball[e];
    if (ball.life > 0.0f && ball.active != 0) {
        const ProbeResult cell = probeMove(state, ball.x, ball.y, ball.vx, ball.vy);
        const int16_t wall = cellValue(state, cell.hitColumn, cell.hitRow);
        if (wall != 0) {
            // A wall stops the fireball where it is; it keeps its last depth and screen fields.
            ball.active = 0;
            if (wall == GameState::ICE_BLOCK)
                removeIceBlock(state, cell.hitColumn, cell.hitRow);
        } else {
            flyFireball(state, e);
        }
    }
    if (ball.life > 0.0f)
        ball.life -= state.frameTicks;
}

}  // namespace bf
