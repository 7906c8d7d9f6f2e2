/*
 * Checks how enemies' fireballs are thrown, fly and hit. Each test builds its state with openBox,
 * sets an enemy or a fireball by hand, runs an update and reads the same state back. updateEnemies
 * takes a ball through launch and flight in one frame, launchFireball gives the direction alone,
 * and updateFireball moves a single ball. One index ties the records together: enemy e throws
 * Fireball[e], which writes its distance to depth entry 20 + e.
 */
#include "combat/fireballs.h"

#include "combat/enemies.h"
#include "core/game_state.h"
#include "support/headless_machine.h"

#include "combat_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bf {
namespace {

using test::FRAME_TICKS;
using test::FRAME_TIME;

// The reference points into state, so a caller reads through it what a later update did to the
// ball. distance, screenX and radius are not set here.
FireballRecord& placeFireball(GameState& state, int e, float x, float y, float vx, float vy, float life)
{
    FireballRecord& ball = state.Fireball[e];
    ball.x = x;
    ball.y = y;
    ball.vx = vx;
    ball.vy = vy;
    ball.life = life;
    ball.active = 1;
    return ball;
}

// Both machines give the same random sequence. Dropping two numbers from the twin makes its next
// one the third, which must set the life. The equal draws at the end show that the whole frame
// took exactly three.
TEST(FireballLaunch, ALivingEnemyThrowsAtTheViewerWithItsThirdRandomNumber)
{
    // With 0 here the ball neither moves nor loses life in its launch frame, so the launch values
    // can be read exactly.
    auto state = test::openBox(0.0f);
    test::HeadlessMachine machine;
    test::HeadlessMachine twin;
    // 3 across and 4 down from the viewer: bearing 265, thrown along 1165 (233 degrees).
    state->Enemy[6] = EnemyRecord{.health = 100, .x = 13.5f, .y = 14.5f};
    updateEnemies(*state, machine);

    const FireballRecord& ball = state->Fireball[6];
    twin.random();
    twin.random();
    EXPECT_EQ(ball.life, twin.random() + 20.0f);
    EXPECT_EQ(ball.active, 1);
    EXPECT_EQ(ball.x, 13.5f);
    EXPECT_EQ(ball.y, 14.5f);
    EXPECT_NEAR(ball.vx, -7.0f * 0.6018150f, 1e-5f);
    EXPECT_NEAR(ball.vy, -7.0f * 0.7986355f, 1e-5f);
    EXPECT_EQ(machine.random(), twin.random());
}

// Angles run in 1800 steps a turn, five to a degree, so half a turn adds 900. Bearing 450 becomes
// 1350, or 270 degrees, which gives (0, -7); bearing 1350 becomes 2250, wraps to 450 and gives (0,
// 7).
TEST(FireballLaunch, TheDirectionIsTheBearingHalfATurnOn)
{
    struct Case {
        int16_t bearing;
        float vx, vy;
    };
    const Case cases[] = {
        {0, -7.0f, 0.0f}, {450, 0.0f, -7.0f}, {1350, 0.0f, 7.0f},
        {1000, 7.0f * 0.9396926f, 7.0f * 0.3420201f},  // wraps to 100 steps, 20 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        auto state = test::openBox();
        test::HeadlessMachine machine;
        state->Enemy[2].bearing = c.bearing;
        launchFireball(*state, machine, 2);
        EXPECT_NEAR(state->Fireball[2].vx, c.vx, 1e-5f);
        EXPECT_NEAR(state->Fireball[2].vy, c.vy, 1e-5f);
    }
}

// In one frame the ball covers 7 * 0.0625 = 0.4375 cells, about the 0.4 between enemy and viewer,
// so it hits at once. The expected x starts from the enemy's place after the update.
TEST(FireballLaunch, ThrownNextToThePlayerItFliesAndHitsInItsLaunchFrame)
{
    auto state = test::openBox();
    test::HeadlessMachine machine;
    state->Enemy[4] = EnemyRecord{.health = 100, .x = 10.9f, .y = 10.5f};
    updateEnemies(*state, machine);
    const FireballRecord& ball = state->Fireball[4];
    EXPECT_FLOAT_EQ(ball.x, state->Enemy[4].x + ball.vx * FRAME_TIME);
    EXPECT_EQ(ball.active, 0);
    EXPECT_LT(state->health, 100);
}

// The loss is a quarter of the life plus 2.5, or plus 5 when the robot threw it. The robot's ball
// with life 10 costs 2.5 + 5 = 7.5, and 92.5 rounds to 92.
TEST(FireballFlight, TheHitTakesHealthFromTheLifeBeforeTheCountdown)
{
    struct Case {
        int e;
        float life;
        int16_t health;
    };
    // The life after the countdown would give 95 in the first case.
    const Case cases[] = {
        {3, 12.0f, 94},  // 100 - 3 - 2.5 = 94.5, to even
        {GameState::ROBOT, 12.0f, 92},
        {GameState::ROBOT, 10.0f, 92},  // 92.5, to even
        {3, 20.0f, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        SCOPED_TRACE(c.life);
        auto state = test::openBox();
        const FireballRecord& ball = placeFireball(*state, c.e, 10.8f, 10.5f, -1.0f, 0.0f, c.life);
        updateFireball(*state, c.e);
        EXPECT_EQ(state->health, c.health);
        EXPECT_EQ(ball.active, 0);
        EXPECT_EQ(ball.life, c.life - FRAME_TICKS);
    }
}

TEST(FireballFlight, TheHitShovesThePlayerOnceAlongTheFireballsVelocity)
{
    auto state = test::openBox();
    state->velocityX = 1.0f;
    placeFireball(*state, 5, 10.8f, 10.5f, -2.0f, 1.0f, 12.0f);
    updateFireball(*state, 5);
    EXPECT_FLOAT_EQ(state->velocityX, 0.9f);
    EXPECT_FLOAT_EQ(state->velocityY, 0.05f);
    EXPECT_EQ(state->health, 94);

    // The hit made the ball inactive, so a second update must neither hurt nor shove again.
    updateFireball(*state, 5);
    EXPECT_EQ(state->health, 94);
    EXPECT_FLOAT_EQ(state->velocityX, 0.9f);
}

// The step would end at 1.2 - 0.4375 = 0.7625, inside wall column 0, so the position stays and the
// velocity is cleared. The screen fields and depth entry 27 keep their old values, while the life
// still counts down. The border wall itself is not removed.
TEST(FireballFlight, AWallStopsItWhereItIsWithItsScreenFieldsKept)
{
    auto state = test::openBox();
    FireballRecord& ball = placeFireball(*state, 7, 1.2f, 10.5f, -7.0f, 0.0f, 12.0f);
    ball.distance = 9.3f;
    ball.screenX = 123;
    ball.radius = 3;
    state->DrawList.depth[27] = 9.3f;
    updateFireball(*state, 7);
    EXPECT_EQ(ball.active, 0);
    EXPECT_EQ(ball.x, 1.2f);
    EXPECT_EQ(ball.y, 10.5f);
    EXPECT_EQ(ball.vx, 0.0f);
    EXPECT_EQ(ball.distance, 9.3f);
    EXPECT_EQ(ball.screenX, 123);
    EXPECT_EQ(ball.radius, 3);
    EXPECT_EQ(state->DrawList.depth[27], 9.3f);
    EXPECT_EQ(ball.life, 12.0f - FRAME_TICKS);
    EXPECT_EQ(state->WorldMap(0, 10), 1);
}

// The step ends at 11.9 + 0.4375 = 12.3375, in column 12. The block stands in both WorldMap and
// TextureBank and must leave both; the floor colour stays.
TEST(FireballFlight, AnIceBlockItTouchesIsDestroyed)
{
    auto state = test::openBox();
    state->WorldMap(12, 10) = GameState::ICE_BLOCK;
    state->TextureBank(4, 14, 29) = GameState::ICE_BLOCK;
    state->FloorMap(12, 10) = 15;
    const FireballRecord& ball = placeFireball(*state, 1, 11.9f, 10.5f, 7.0f, 0.0f, 12.0f);
    updateFireball(*state, 1);
    EXPECT_EQ(ball.active, 0);
    EXPECT_EQ(ball.x, 11.9f);
    EXPECT_EQ(state->WorldMap(12, 10), 0);
    EXPECT_EQ(state->TextureBank(4, 14, 29), 0);
    EXPECT_EQ(state->FloorMap(12, 10), 15);
}

// roundedAngle is 100 throughout, so only playerAngle can move the column. Bearing 0 less 106
// gives -106, which wraps to 1694; less -6 it gives 6.
TEST(FireballFlight, ItsColumnFollowsThePlayersAngleAfterThisFramesTurn)
{
    struct Case {
        float playerAngle;
        int16_t screenX;
    };
    const Case cases[] = {{100.0f, 1700}, {106.0f, 1694}, {-6.0f, 6}, {0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerAngle);
        auto state = test::openBox();
        state->roundedAngle = 100;
        state->playerAngle = c.playerAngle;
        // Straight along angle 0, three cells from the viewer, standing still.
        const FireballRecord& ball = placeFireball(*state, 9, 13.5f, 10.5f, 0.0f, 0.0f, 12.0f);
        updateFireball(*state, 9);
        EXPECT_EQ(ball.screenX, c.screenX);
        // The 0.01 is added under the root, 9 + 0.01, which keeps the distance above 0 even for a
        // ball right on the viewer.
        EXPECT_FLOAT_EQ(ball.distance, std::sqrt(9.01f));
        EXPECT_EQ(state->DrawList.depth[29], ball.distance);
        EXPECT_EQ(ball.radius, 10);
        EXPECT_EQ(ball.active, 1);
    }
}

// A ball's flight does not depend on its thrower being alive. The dead draw no random numbers, so
// machine and twin are still in step afterwards.
TEST(FireballFlight, ADeadEnemysFireballFliesOnAndItThrowsNoMore)
{
    auto state = test::openBox();
    test::HeadlessMachine machine;
    test::HeadlessMachine twin;
    placeFireball(*state, 4, 20.5f, 10.5f, 7.0f, 0.0f, 10.0f);
    updateEnemies(*state, machine);
    EXPECT_FLOAT_EQ(state->Fireball[4].x, 20.9375f);
    EXPECT_EQ(state->Fireball[4].life, 10.0f - FRAME_TICKS);
    EXPECT_EQ(state->Fireball[4].active, 1);
    EXPECT_EQ(state->Fireball[5].active, 0);
    EXPECT_EQ(machine.random(), twin.random());
}

}  // namespace
}  // namespace bf
