// The enemies' movement: damping, jitter and pull toward the player, the contact push, the wall
// probes, and what the draw list needs. The same loop runs each enemy's fireball and map marks.
#include "combat/enemies.h"

#include "combat/fireballs.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "world/live_map.h"
#include "world/movement_probe.h"

#include <cmath>

namespace bf {
namespace {

constexpr float HALF_WIDTH = 0.15f;

void moveEnemy(GameState& state, Machine& machine, int e, float damp, float jitter)
{
    EnemyRecord& enemy = state.Enemy[e];
    const float dx = state.viewX - enemy.x;
    const float dy = state.viewY - enemy.y;
    const float depth = std::sqrt(dx * dx + dy * dy) + 0.01f;
    state.DrawList.depth[e] = depth;
    const float pull = e == GameState::ROBOT ? 2.0f : 1.0f;

    // Two statements, so that the random numbers are drawn vx first.
    enemy.vx = enemy.vx * damp + (machine.random() - 0.5f) * jitter + pull / depth * dx * 2.0f * state.frameTime;
    enemy.vy = enemy.vy * damp + (machine.random() - 0.5f) * jitter + pull / depth * dy * 2.0f * state.frameTime;

    const float px = state.playerX - enemy.x;
    const float py = state.playerY - enemy.y;
    if (px * px + py * py < 1.0f) {
        enemy.vx -= dx / depth * state.frameTicks;
        enemy.vy -= dy / depth * state.frameTicks;
        state.velocityX += dx / depth * state.frameTicks;
        state.velocityY += dy / depth * state.frameTicks;
    }

    const float signX = sign(enemy.vx);
    const float signY = sign(enemy.vy);
    probeMove(state, enemy.x + HALF_WIDTH * signX, enemy.y + HALF_WIDTH * signY, enemy.vx, enemy.vy);
    probeMove(state, enemy.x - HALF_WIDTH * signX, enemy.y + HALF_WIDTH * signY, enemy.vx, enemy.vy);
    probeMove(state, enemy.x + HALF_WIDTH * signX, enemy.y - HALF_WIDTH * signY, enemy.vx, enemy.vy);
    enemy.x += enemy.vx * state.frameTime;
    enemy.y += enemy.vy * state.frameTime;

    enemy.scale = 2.0f / (depth + 0.01f);
    bearingTo(enemy.y - state.viewY, enemy.x - state.viewX, state.enemyBearing);
    enemy.bearing = roundToInt16(state.enemyBearing * 5.0f);
    const int column = modulo(enemy.bearing - state.roundedAngle + GameState::ANGLE_STEPS, GameState::ANGLE_STEPS);
    enemy.screenX = static_cast<float>(column) - enemy.scale * 20.0f;
    enemy.screenY = 100.0f - enemy.scale * 25.0f;

    if (!(state.Fireball[e].life > 0.0f))
        launchFireball(state, machine, e);
}

}  // namespace

void updateEnemies(GameState& state, Machine& machine)
{
    // Worked out in double and then stored as a single, so damp is the single nearest to the
    // true power; the single-precision pow is a unit off now and then.
    const float damp = static_cast<float>(std::pow(double{0.8f}, double{state.frameTicks}));
    const float jitter = std::sqrt(state.frameTime) * 6.0f;
    const bool marking = state.framesCounted % 2 == 0;
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        if (state.Enemy[e].health > 0)
            moveEnemy(state, machine, e, damp, jitter);
        updateFireball(state, e);
        if (marking)
            setMapMarks(state, e);
    }
}

}  // namespace bf
