/*
 * Drives movePlayer one frame at a time and checks turning, acceleration, damping, wall sliding
 * and the cheat key. Each test writes the player's state and held keys directly, calls movePlayer,
 * and reads the velocities, position, angle or cheat fields it changed. A full turn is 1800 steps,
 * and frameTime and frameTicks are set by hand so that motion and damping can be tested apart.
 * Velocities carry over from one call to the next, so loops over cases set the ones they depend on
 * again.
 */
#include "game/player_movement.h"

#include "core/game_state.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <memory>

namespace bf {
namespace {

// These are scan codes and also the indices of the keys in KeyTable.
constexpr int KEY_J = 36;
constexpr int KEY_ALT = 56;
constexpr int KEY_UP = 72;
constexpr int KEY_LEFT = 75;
constexpr int KEY_RIGHT = 77;
constexpr int KEY_DOWN = 80;

// A free map with exact directions for the four quarter turns.
class PlayerMovement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the quarter turns are filled in, so tests that accelerate keep the view angle on
        // one of them. Entry 1800 repeats entry 0.
        const int quarters[] = {0, 450, 900, 1350, 1800};
        const float cosines[] = {1, 0, -1, 0, 1};
        const float sines[] = {0, 1, 0, -1, 0};
        for (int i = 0; i < 5; ++i) {
            state->CosineTable[quarters[i]] = cosines[i];
            state->SineTable[quarters[i]] = sines[i];
        }
        state->playerX = 10.5f;
        state->playerY = 10.5f;
        // At a tenth of a second a frame, a velocity of 3 moves the player 0.3 cells and a turn
        // rate of 100 turns 10 steps.
        state->frameTime = 0.1f;
        state->frameTicks = 0;  // no damping unless a test asks for it
    }

    void hold(int scanCode) { state->KeyTable[scanCode] = 1; }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    test::HeadlessMachine machine{36000.0, 1.0 / 70.0};
};

TEST_F(PlayerMovement, ArrowsTurnAndAccelerate)
{
    struct Case {
        const char* name;
        std::initializer_list<int> keys;
        float velocityX, velocityY, turnRate;
    };
    const Case cases[] = {
        {"right turns", {KEY_RIGHT}, 0, 0, 441.0f},
        {"left turns", {KEY_LEFT}, 0, 0, -441.0f},
        {"left and right cancel", {KEY_LEFT, KEY_RIGHT}, 0, 0, 0},
        {"up accelerates along the view", {KEY_UP}, 4.9f, 0, 0},
        {"down accelerates backward", {KEY_DOWN}, -4.9f, 0, 0},
        {"up and down cancel", {KEY_UP, KEY_DOWN}, 0, 0, 0},
        {"alt right strafes to +450", {KEY_ALT, KEY_RIGHT}, 0, 4.9f, 0},
        {"alt left strafes to +1350", {KEY_ALT, KEY_LEFT}, 0, -4.9f, 0},
        {"alt left and right cancel", {KEY_ALT, KEY_LEFT, KEY_RIGHT}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Keys and velocities left from the previous case would add to this one. The position is
        // not reset, which does no harm on an empty map where a case moves the player by less than
        // half a cell.
        state->KeyTable.fill(0);
        state->velocityX = state->velocityY = state->turnRate = 0;
        state->playerAngle = 0;
        state->viewAngle = 0;
        for (int key : c.keys)
            hold(key);
        movePlayer(*state, machine);
        EXPECT_FLOAT_EQ(state->velocityX, c.velocityX) << c.name;
        EXPECT_FLOAT_EQ(state->velocityY, c.velocityY) << c.name;
        EXPECT_FLOAT_EQ(state->turnRate, c.turnRate) << c.name;
    }
}

TEST_F(PlayerMovement, ForwardUsesTheViewAngle)
{
    // playerAngle is not touched, so motion along +y can only come from viewAngle.
    state->viewAngle = 450;
    hold(KEY_UP);
    movePlayer(*state, machine);
    EXPECT_FLOAT_EQ(state->velocityY, 4.9f);
    // The velocity gained in this frame already moves the player in the same frame, by 0.49 cells.
    EXPECT_FLOAT_EQ(state->playerY, 10.5f + 4.9f * 0.1f);
    EXPECT_EQ(state->playerX, 10.5f);
}

TEST_F(PlayerMovement, AngleKeepsTheSignOfTheSumInWholeSteps)
{
    struct Case {
        float angle, turnRate, expected;
    };
    // The rounded sum is reduced by 1800 with the sign kept: 1795 + 10 = 1805 gives 5, and -1795 -
    // 10 = -1805 gives -5. A small negative sum such as 3 - 10 = -7 stays negative.
    const Case cases[] = {
        {3, -100, -7},                                  // not 1793
        {1795, 100, 5}, {-1795, -100, -5}, {0, 25, 2},  // 2.5 rounds to the even 2
        {0, 35, 4},                                     // 3.5 rounds to 4
        {100, 4, 100},                                  // less than half a step a frame leaves the angle standing
    };
    for (const Case& c : cases) {
        state->playerAngle = c.angle;
        state->turnRate = c.turnRate;
        movePlayer(*state, machine);
        EXPECT_EQ(state->playerAngle, c.expected) << c.angle << " turned by " << c.turnRate;
    }
}

TEST_F(PlayerMovement, DampingHalvesEverythingPerTick)
{
    // With no frame time nothing moves, so only the damping factor, two to the power of minus
    // frameTicks, acts on the values.
    state->frameTime = 0;
    state->frameTicks = 1;
    state->velocityX = 4;
    state->velocityY = -2;
    state->turnRate = 100;
    movePlayer(*state, machine);
    EXPECT_EQ(state->velocityX, 2.0f);
    EXPECT_EQ(state->velocityY, -1.0f);
    EXPECT_EQ(state->turnRate, 50.0f);
}

TEST_F(PlayerMovement, DampingIsTheSingleNearestToTheTruePower)
{
    // Tick counts at which a single-precision exp2 misses the nearest single by one unit.
    const float ticks[] = {0x1.999a54p-4f, 0x1.99a3fep-4f};
    // The hexadecimal literals name exact singles, and the comparison below allows no error, not
    // even one unit in the last place.
    const float nearest[] = {0x1.ddb67p-1f, 0x1.ddb5a8p-1f};
    for (int k = 0; k < 2; ++k) {
        state->frameTime = 0;
        state->frameTicks = ticks[k];
        // A velocity of 1 comes out as the damping factor itself.
        state->velocityX = 1;
        movePlayer(*state, machine);
        EXPECT_EQ(state->velocityX, nearest[k]) << ticks[k];
    }
}

TEST_F(PlayerMovement, SlidesAlongAWall)
{
    struct Case {
        const char* name;
        bool columnWall;  // a wall along column 12, else along row 12
        float x, y, vx, vy;
        float expectedVx, expectedVy;
    };
    // Each case would cross into the wall in one frame, as 11.8 + 3 * 0.1 = 12.1. The blocked
    // component becomes 0 and its coordinate stays put, while the other keeps its velocity and
    // moves on by 0.2.
    const Case cases[] = {
        {"into a column wall", true, 11.8f, 10.5f, 3, 2, 0, 2},
        {"into a row wall", false, 10.5f, 11.8f, 2, 3, 2, 0},
        {"into a column wall going back in y", true, 11.8f, 10.5f, 3, -2, 0, -2},
    };
    for (const Case& c : cases) {
        // Clearing the map removes the previous case's wall, which could otherwise block the
        // direction that should stay free.
        state->WorldMap.fill(0);
        for (int i = 0; i < 30; ++i) {
            if (c.columnWall)
                state->WorldMap(12, i) = 1;
            else
                state->WorldMap(i, 12) = 1;
        }
        state->playerX = c.x;
        state->playerY = c.y;
        state->velocityX = c.vx;
        state->velocityY = c.vy;
        movePlayer(*state, machine);
        EXPECT_EQ(state->velocityX, c.expectedVx) << c.name;
        EXPECT_EQ(state->velocityY, c.expectedVy) << c.name;
        EXPECT_EQ(state->playerX, c.x + c.expectedVx * 0.1f) << c.name;
        EXPECT_EQ(state->playerY, c.y + c.expectedVy * 0.1f) << c.name;
    }
}

TEST_F(PlayerMovement, TheTrailingCornersProbeToo)
{
    // Moving +x and +y beside a wall cell that only the corner behind in x runs into.
    state->WorldMap(10, 11) = 1;
    // The step leads to about (11.0, 11.0). The corner ahead in x lies in column 11, which is
    // free, but the one behind is still in column 10 and meets the wall in row 11, so only the y
    // motion stops.
    state->playerX = 10.9f;
    state->playerY = 10.8f;
    state->velocityX = 1;
    state->velocityY = 2;
    movePlayer(*state, machine);
    EXPECT_EQ(state->velocityX, 1.0f);
    EXPECT_EQ(state->velocityY, 0.0f);
}

TEST_F(PlayerMovement, CheatKeySinglePressTogglesOnce)
{
    hold(KEY_J);
    movePlayer(*state, machine);
    EXPECT_EQ(state->cheat, 1);
    EXPECT_EQ(state->cheatReadyAt, 36001.0f);
    state->KeyTable[KEY_J] = 0;
    // 200 frames of 1/70 s take the clock well past the mark at 36001, so it is the released key,
    // not the waiting time, that prevents another toggle.
    for (int frame = 0; frame < 200; ++frame) {
        machine.idle();
        movePlayer(*state, machine);
    }
    EXPECT_EQ(state->cheat, 1);
}

TEST_F(PlayerMovement, CheatKeyHeldTogglesAgainOnceTheClockPassesTheMark)
{
    hold(KEY_J);
    movePlayer(*state, machine);
    ASSERT_EQ(state->cheat, 1);
    // At 1/70 s a step the clock reaches 36001 exactly at step 70, which is not past it.
    for (int frame = 1; frame <= 70; ++frame) {
        machine.idle();
        movePlayer(*state, machine);
        ASSERT_EQ(state->cheat, 1) << "frame " << frame;
    }
    // Step 71 is the first past the mark. The new mark is the clock plus one second, about
    // 36002.01, rounded to 36002.
    machine.idle();
    movePlayer(*state, machine);
    EXPECT_EQ(state->cheat, 0);
    EXPECT_EQ(state->cheatReadyAt, 36002.0f);
}

TEST(CheatKey, MarkIsRoundedHalvesToEvenAndWrapsAtMidnight)
{
    struct Case {
        double clock;
        float readyAt;
    };
    const Case cases[] = {
        {36001.5, 36002.0f},  // 36002.5 rounds to the even 36002
        {36000.5, 36002.0f},  // 36001.5 rounds to 36002
        {86399.4, 0.0f},      // 86400 MOD 86400
        {86399.7, 1.0f},      // 86401 MOD 86400
    };
    for (const Case& c : cases) {
        // Each case needs a machine started at its own clock reading, so this test does without
        // the fixture.
        auto state = std::make_unique<GameState>();
        test::HeadlessMachine machine(c.clock);
        state->KeyTable[KEY_J] = 1;
        movePlayer(*state, machine);
        EXPECT_EQ(state->cheat, 1) << c.clock;
        EXPECT_EQ(state->cheatReadyAt, c.readyAt) << c.clock;
    }
}

}  // namespace
}  // namespace bf
