/*
 * Runs updateEnemies for a single frame on a small open map and compares velocities, positions,
 * screen fields, fireballs and map marks with values worked out by hand. Where random jitter
 * matters, a second HeadlessMachine that is never passed to updateEnemies replays the same
 * sequence, so the expectations subtract or predict each draw. That works only while the test
 * draws in the order the update does: by enemy index, x before y, then the fireball.
 */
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
// A draw r adds (r - 0.5) * 1.5 to a velocity component in a 1/16 s frame, so r = 0.75 adds 0.375.
constexpr float JITTER = 1.5f;

// A living enemy whose fireball is spent, so that it throws none this frame.
void placeEnemy(GameState& state, int e, float x, float y)
{
    state.Enemy[e].health = e == GameState::ROBOT ? 1200 : 100;
    state.Enemy[e].x = x;
    state.Enemy[e].y = y;
    // A life above 0 keeps the enemy at two draws a frame; a throw would take a third and shift
    // the sequence for later enemies.
    state.Fireball[e].life = 5.0f;
}

TEST(Enemies, NothingMovesInAFrameOfZeroTimeButTheScreenFieldsAreSet)
{
    // Zero time also gives frameTicks 14 * 0 = 0, so the damping is 0.8 to the power 0, which is
    // 1, and velocities must come back exact.
    auto state = test::openBox(0.0f);
    test::HeadlessMachine machine;
    test::HeadlessMachine twin;
    state->roundedAngle = 200;
    placeEnemy(*state, 7, 13.5f, 14.5f);
    state->Enemy[7].vx = 1.0f;
    state->Enemy[7].vy = 2.0f;
    placeEnemy(*state, 4, 10.8f, 10.5f);  // touching the player
    updateEnemies(*state, machine);

    const EnemyRecord& enemy = state->Enemy[7];
    EXPECT_EQ(enemy.x, 13.5f);
    EXPECT_EQ(enemy.y, 14.5f);
    EXPECT_EQ(enemy.vx, 1.0f);
    EXPECT_EQ(enemy.vy, 2.0f);
    EXPECT_EQ(state->Enemy[4].x, 10.8f);
    EXPECT_EQ(state->velocityX, 0.0f);
    EXPECT_EQ(state->velocityY, 0.0f);

    // Seen 3 across and 4 down from the viewer: depth 5.01, bearing 53 degrees.
    EXPECT_FLOAT_EQ(state->DrawList.depth[7], 5.01f);
    EXPECT_FLOAT_EQ(enemy.scale, 2.0f / 5.02f);
    // Bearings count 1800 steps a turn, 5 to the degree: 53 * 5 = 265.
    EXPECT_EQ(enemy.bearing, 265);
    // 65 is the bearing 265 less roundedAngle 200; the offset of 20 shrinks with the scale.
    EXPECT_FLOAT_EQ(enemy.screenX, 65.0f - 20.0f * 2.0f / 5.02f);
    EXPECT_FLOAT_EQ(enemy.screenY, 100.0f - 25.0f * 2.0f / 5.02f);

    // Two living enemies drew two numbers each all the same.
    for (int draw = 0; draw < 4; ++draw)
        twin.random();
    // Equal next numbers show that both machines have drawn equally often.
    EXPECT_EQ(machine.random(), twin.random());
}

TEST(Enemies, RandomNumbersGoToVxThenVyThenTheFireballInIndexOrder)
{
    auto state = test::openBox();
    test::HeadlessMachine machine;
    test::HeadlessMachine twin;
    // At the viewer there is no pull; the player is far away, so there is no push either.
    state->playerX = 30.5f;
    state->playerY = 20.5f;
    placeEnemy(*state, 2, 10.5f, 10.5f);
    placeEnemy(*state, 3, 20.5f, 5.5f);
    state->Enemy[3].health = 0;
    state->Enemy[3].vx = 1.0f;
    // A life of 0 would let a living enemy throw, so this shows that health is what holds it back.
    state->Fireball[3].life = 0.0f;
    placeEnemy(*state, 5, 10.5f, 10.5f);
    state->Fireball[5].life = 0.0f;
    updateEnemies(*state, machine);

    // Declarators are evaluated left to right: r1 and r2 belong to enemy 2, r3 and r4 to enemy 5,
    // and dead enemy 3 takes none.
    const float r1 = twin.random(), r2 = twin.random(), r3 = twin.random(), r4 = twin.random();
    const float r5 = twin.random();
    EXPECT_EQ(state->Enemy[2].vx, (r1 - 0.5f) * JITTER);
    EXPECT_EQ(state->Enemy[2].vy, (r2 - 0.5f) * JITTER);
    EXPECT_EQ(state->Enemy[5].vx, (r3 - 0.5f) * JITTER);
    EXPECT_EQ(state->Enemy[5].vy, (r4 - 0.5f) * JITTER);
    // The new fireball already ages in the frame it is thrown: r5 = 0.5 leaves 19.625.
    EXPECT_EQ(state->Fireball[5].life, r5 + 20.0f - FRAME_TICKS);
    EXPECT_EQ(machine.random(), twin.random());

    // The dead neither move nor throw.
    EXPECT_EQ(state->Enemy[3].x, 20.5f);
    EXPECT_EQ(state->Enemy[3].vx, 1.0f);
    EXPECT_EQ(state->Fireball[3].life, 0.0f);
    EXPECT_EQ(state->Fireball[3].active, 0);
}

TEST(Enemies, DampingAndPullTowardTheViewerTwiceAsHardForTheRobot)
{
    auto state = test::openBox();
    test::HeadlessMachine machine;
    test::HeadlessMachine twin;
    for (int e : {7, GameState::ROBOT}) {
        placeEnemy(*state, e, 13.5f, 14.5f);
        state->Enemy[e].vx = 2.0f;
        state->Enemy[e].vy = 2.0f;
    }
    updateEnemies(*state, machine);

    const float damp = std::pow(0.8f, FRAME_TICKS);
    EXPECT_NEAR(damp, 0.8226285f, 1e-6f);
    // Pull per frame of 1/16 s, 5.01 cells away, 3 across and 4 down: (-3, -4) / 5.01 / 8.
    const float pullX[] = {-0.0748503f, -0.1497006f};
    const float pullY[] = {-0.0998004f, -0.1996008f};
    int k = 0;
    // Same order as the update's indices, so each pair of draws meets its own enemy.
    for (int e : {7, GameState::ROBOT}) {
        SCOPED_TRACE(e);
        const float rx = twin.random(), ry = twin.random();
        const EnemyRecord& enemy = state->Enemy[e];
        EXPECT_NEAR(enemy.vx - 2.0f * damp - (rx - 0.5f) * JITTER, pullX[k], 1e-6f);
        EXPECT_NEAR(enemy.vy - 2.0f * damp - (ry - 0.5f) * JITTER, pullY[k], 1e-6f);
        // The move uses the velocity already updated this frame, not the starting 2.0.
        EXPECT_FLOAT_EQ(enemy.x, 13.5f + enemy.vx * FRAME_TIME);
        EXPECT_FLOAT_EQ(enemy.y, 14.5f + enemy.vy * FRAME_TIME);
        ++k;
    }
}

TEST(Enemies, DampIsTheSingleNearestToTheTruePower)
{
    // Tick counts at which a single-precision pow misses the nearest single by one unit; with a
    // frame time of 0 the velocity is the damping alone.
    const float ticks[] = {0x1.99ca86p-4f, 0x1.99eb76p-4f};
    const float nearest[] = {0x1.f4b244p-1f, 0x1.f4b15ep-1f};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(ticks[k]);
        auto state = test::openBox(0.0f);
        test::HeadlessMachine machine;
        // Set after openBox, which derived 0 ticks from the zero frame time.
        state->frameTicks = ticks[k];
        placeEnemy(*state, 7, 13.5f, 14.5f);
        state->Enemy[7].vx = 1.0f;
        updateEnemies(*state, machine);
        // Starting from 1, the velocity is the damping factor itself, so exact equality catches an
        // error of one unit.
        EXPECT_EQ(state->Enemy[7].vx, nearest[k]);
    }
}

TEST(Enemies, ContactPushesEnemyAndPlayerApart)
{
    auto state = test::openBox();
    test::HeadlessMachine machine;
    test::HeadlessMachine twin;
    state->viewX = state->playerX = 11.0f;
    placeEnemy(*state, 4, 10.5f, 10.5f);
    // Exactly one cell from the player: no contact.
    placeEnemy(*state, 6, 12.0f, 10.5f);
    updateEnemies(*state, machine);

    const float push = 0.5f / 0.51f * FRAME_TICKS;
    // Enemy 6 stands on the other side, so a push from it would change this sum.
    EXPECT_FLOAT_EQ(state->velocityX, push);
    EXPECT_EQ(state->velocityY, 0.0f);
    const float rx = twin.random();
    const float pull = 0.5f / 0.51f * 2.0f * FRAME_TIME;
    // The viewer lies to the right, so the pull is positive, about 0.123, and the push of about
    // 0.858 acts against it.
    EXPECT_NEAR(state->Enemy[4].vx - (rx - 0.5f) * JITTER, pull - push, 1e-6f);
}

TEST(Enemies, MapMarksOnlyInFramesWithAnEvenCount)
{
    for (int16_t frames : {int16_t{3}, int16_t{4}}) {
        SCOPED_TRACE(frames);
        auto state = test::openBox(0.0f);
        test::HeadlessMachine machine;
        state->playerX = 30.5f;
        state->playerY = 20.5f;
        state->framesCounted = frames;
        placeEnemy(*state, 3, 20.5f, 10.5f);
        updateEnemies(*state, machine);
        const bool marked = frames % 2 == 0;
        // Cell (20, 10) is texel (20 + 2, 10 + 19) = (22, 29), and the player's cell (30, 20) is
        // (32, 39).
        EXPECT_EQ(state->TextureBank(4, 22, 29), marked ? 4 : 0);
        EXPECT_EQ(state->TextureBank(4, 32, 39), marked ? 1 : 0);
    }
}

}  // namespace
}  // namespace bf
