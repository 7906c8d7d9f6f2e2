/*
 * Checks who may take a health pack, how much it heals and what a pack still lying there hands to
 * the drawing code. Each test starts from packsInPlace, moves the viewer or some enemies next to a
 * pack, calls updateHealthPacks once and reads the state back. The player is tried first, then the
 * enemies in index order, and a pack that is taken loses its present flag.
 */
#include "combat/health_packs.h"

#include "core/game_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace bf {
namespace {

// The three packs in their places, the viewer at (20.5, 5.5) far from all of them, every enemy
// dead.
std::unique_ptr<GameState> packsInPlace()
{
    auto state = std::make_unique<GameState>();
    const float places[3][2] = {{16.0f, 26.0f}, {18.0f, 21.5f}, {56.0f, 26.0f}};
    for (int p = 0; p < GameState::PACK_COUNT; ++p)
        state->HealthPack[p] = HealthPackRecord{.present = 1, .x = places[p][0], .y = places[p][1]};
    state->viewX = state->playerX = 20.5f;
    state->viewY = state->playerY = 5.5f;
    state->health = 100;
    return state;
}

void placeEnemy(GameState& state, int e, float x, float y, int16_t health)
{
    state.Enemy[e].x = x;
    state.Enemy[e].y = y;
    state.Enemy[e].health = health;
}

// A pack gives 35, capped at 98: 60 becomes 95, while 94 would reach 129 and stops at 98. At 95 or
// more the pack stays for later.
TEST(HealthPacks, ThePlayerTakesAPackOnlyBelow95AndUpTo98)
{
    struct Case {
        int16_t health;
        int16_t after;
        int16_t present;
    };
    // 100 is what the cheat leaves every frame.
    const Case cases[] = {{94, 98, 0}, {60, 95, 0}, {95, 95, 1}, {100, 100, 1}, {1, 36, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        auto state = packsInPlace();
        state->viewX = 16.2f;
        state->viewY = 26.1f;
        state->health = c.health;
        updateHealthPacks(*state);
        EXPECT_EQ(state->health, c.after);
        EXPECT_EQ(state->HealthPack[0].present, c.present);
        EXPECT_EQ(state->HealthPack[1].present, 1);
    }
}

// The viewer is 0.37 away. A test on the squared distance, 0.1369, would wrongly let the player
// take the pack.
TEST(HealthPacks, ThePlayersReachIsAPlainDistanceOf036)
{
    auto state = packsInPlace();
    state->viewX = 16.37f;
    state->viewY = 26.0f;
    state->health = 50;
    updateHealthPacks(*state);
    EXPECT_EQ(state->HealthPack[0].present, 1);
    EXPECT_EQ(state->health, 50);
}

// The robot is wounded and in reach of pack 0 but never takes it. At pack 2, enemy 2 is dead and
// enemy 4 unhurt, so 11 takes it and 15 comes too late. The cap holds here too: 94 + 35 stops at
// 98.
TEST(HealthPacks, TheLowerIndexedWoundedOrdinaryEnemyTakesIt)
{
    auto state = packsInPlace();
    // Squared distance 0.58, past the player's reach but inside an enemy's.
    placeEnemy(*state, GameState::ROBOT, 16.1f, 26.1f, 50);
    placeEnemy(*state, 4, 56.7f, 25.7f, 100);
    placeEnemy(*state, 11, 56.7f, 26.3f, 94);
    placeEnemy(*state, 15, 55.7f, 25.7f, 40);
    placeEnemy(*state, 2, 55.7f, 26.3f, 0);
    updateHealthPacks(*state);

    EXPECT_EQ(state->Enemy[GameState::ROBOT].health, 50);
    EXPECT_EQ(state->HealthPack[0].present, 1);
    EXPECT_EQ(state->Enemy[4].health, 100);
    EXPECT_EQ(state->Enemy[11].health, 98);
    EXPECT_EQ(state->Enemy[15].health, 40);
    EXPECT_EQ(state->Enemy[2].health, 0);
    EXPECT_EQ(state->HealthPack[2].present, 0);
}

// Both are wounded and in reach of pack 1. The player gets the 35, and nothing is left for enemy
// 0.
TEST(HealthPacks, ThePlayerComesBeforeTheEnemies)
{
    auto state = packsInPlace();
    state->viewX = 18.1f;
    state->viewY = 21.5f;
    state->health = 50;
    placeEnemy(*state, 0, 18.2f, 21.6f, 50);
    updateHealthPacks(*state);
    EXPECT_EQ(state->health, 85);
    EXPECT_EQ(state->Enemy[0].health, 50);
    EXPECT_EQ(state->HealthPack[1].present, 0);
}

// Bearing 265 in fifths of a degree less the view's 200 leaves column 65, from which ten times the
// scale is taken. Pack p writes its distance to depth entry 50 + p.
TEST(HealthPacks, APresentPackGetsDepthScaleAndScreenReference)
{
    auto state = packsInPlace();
    // Pack 0 seen 3 across and 4 down: distance 5, bearing 53 degrees.
    state->viewX = 13.0f;
    state->viewY = 22.0f;
    state->roundedAngle = 200;
    state->HealthPack[2].present = 0;
    state->DrawList.depth[52] = 7.0f;
    updateHealthPacks(*state);

    const HealthPackRecord& pack = state->HealthPack[0];
    // The 0.01 is added to the finished distance here, so the division holds even at distance 0.
    const float scale = 3.0f / 5.01f;
    EXPECT_FLOAT_EQ(pack.distance, 5.0f);
    EXPECT_EQ(state->DrawList.depth[50], pack.distance);
    EXPECT_FLOAT_EQ(pack.scale, scale);
    EXPECT_FLOAT_EQ(pack.screenX, 65.0f - 10.0f * scale);
    EXPECT_FLOAT_EQ(pack.screenY, 15.0f * scale + 100.0f);
    // A pack that is gone is left alone.
    EXPECT_EQ(state->DrawList.depth[52], 7.0f);
    EXPECT_EQ(state->HealthPack[2].distance, 0.0f);
}

}  // namespace
}  // namespace bf
