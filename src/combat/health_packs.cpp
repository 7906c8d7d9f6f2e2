// The three health packs: what the draw list needs, and who takes them.
#include "combat/health_packs.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "world/movement_probe.h"

#include <cmath>

namespace bf {
namespace {

constexpr int16_t PACK_HEALTH = 35;
constexpr int16_t HEALTH_CEILING = 98;
constexpr int16_t TAKES_BELOW = 95;

// Callers test for health below TAKES_BELOW first, so the sum is at most 94 + 35 = 129 and the
// ceiling never lowers anyone: 50 becomes 85, while 70 would reach 105 and is held at 98.
int16_t healed(int16_t health)
{
    const int16_t raised = toInt16(health + PACK_HEALTH);
    return raised > HEALTH_CEILING ? HEALTH_CEILING : raised;
}

void updatePack(GameState& state, int p)
{
    HealthPackRecord& pack = state.HealthPack[p];
    const float ox = state.viewX - pack.x;
    const float oy = state.viewY - pack.y;
    pack.distance = std::sqrt(ox * ox + oy * oy);
    state.DrawList.depth[50 + p] = pack.distance;
    // The 0.01 keeps the division finite when the viewer stands exactly on the pack.
    pack.scale = 3.0f / (pack.distance + 0.01f);
    bearingTo(pack.y - state.viewY, pack.x - state.viewX, state.packBearing);
    const int bearing = roundToInt16(state.packBearing * 5.0f);
    const int column = modulo(bearing - state.roundedAngle + GameState::ANGLE_STEPS, GameState::ANGLE_STEPS);
    pack.screenX = static_cast<float>(column) - pack.scale * 10.0f;
    pack.screenY = pack.scale * 15.0f + 100.0f;

    // The player is tested before the enemies and so wins a pack both could reach. This limit is a
    // plain distance; the enemies' 0.6 below is squared, a reach of about 0.77.
    if (pack.distance < 0.36f && state.health < TAKES_BELOW) {
        pack.present = 0;
        state.health = healed(state.health);
    }
    // Wounded ordinary enemies in index order; the robot never heals.
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        EnemyRecord& enemy = state.Enemy[e];
        if (enemy.health <= 0)
            continue;
        const float ex = enemy.x - pack.x;
        const float ey = enemy.y - pack.y;
        // The pack is checked again because the player or an earlier enemy may have taken it in
        // this same call.
        if (ex * ex + ey * ey < 0.6f && enemy.health < TAKES_BELOW && e != GameState::ROBOT && pack.present != 0) {
            pack.present = 0;
            enemy.health = healed(enemy.health);
        }
    }
}

}  // namespace

void updateHealthPacks(GameState& state)
{
    for (int p = 0; p < GameState::PACK_COUNT; ++p) {
        if (state.HealthPack[p].present != 0)
            updatePack(state, p);
    }
}

}  // namespace bf
