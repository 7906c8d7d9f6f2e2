/*
 * Fills the lookup tables of a fresh GameState with buildTables before each test, then compares
 * entries with literal values or checks a rule across a table. The tests only read the state, so
 * their order does not matter. Angles count 1800 to a full turn, and 0 and 1800 have separate
 * entries.
 */
#include "render/trig_tables.h"

#include "core/game_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace bf {
namespace {

class TrigTablesTest : public ::testing::Test {
protected:
    void SetUp() override { buildTables(*state); }
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
};

TEST_F(TrigTablesTest, SineIsPatchedWhereItWouldBeZeroOrNegative)
{
    // The rounded pi is about 3.26e-7 too large, so the plain sine at 900 would be about -3.26e-7,
    // and 1e-7 takes its place. Ordinary negative sines stay: angle 1000 is expected at about
    // -0.342.
    EXPECT_EQ(state->SineTable[0], 1e-7f);
    EXPECT_EQ(state->SineTable[900], 1e-7f);
    // The plain value at a full turn, a tiny positive number through the rounding of pi.
    EXPECT_GT(state->SineTable[1800], 0.0f);
    EXPECT_LT(state->SineTable[1800], 1e-6f);
    for (int k = 0; k <= 1800; ++k)
        EXPECT_NE(state->SineTable[k], 0.0f) << "angle " << k;
}

TEST_F(TrigTablesTest, CosineKeepsTheTinyValuesOfTheRoundedPi)
{
    EXPECT_EQ(state->CosineTable[0], 1.0f);
    EXPECT_EQ(state->CosineTable[900], -1.0f);
    // The excess of the rounded pi grows with the angle: half of 3.258e-7 at 450 gives -1.629e-7,
    // one and a half times it at 1350 gives 4.888e-7.
    EXPECT_NEAR(state->CosineTable[450], -1.629e-7f, 0.005e-7f);
    EXPECT_NEAR(state->CosineTable[1350], 4.888e-7f, 0.005e-7f);
    EXPECT_FLOAT_EQ(state->SineTable[450], 1.0f);
    EXPECT_FLOAT_EQ(state->CosineTable[300], 0.5f);
}

// The sine and cosine of k x 3.1415929794311523 / 900, each rounded once to single. An angle
// rounded to single first would miss the last three by a few units in the last place.
TEST_F(TrigTablesTest, SineAndCosineAreRoundedOnlyWhenStored)
{
    struct Row {
        int k;
        float sine, cosine;
    };
    const Row rows[] = {
        {1, 0.003490651724860072f, 0.9999939203262329f},
        {1000, -0.3420204818248749f, -0.939692497253418f},
        {1234, -0.9191355109214783f, -0.3939414918422699f},
        {1700, -0.34201955795288086f, 0.9396928548812866f},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(state->SineTable[row.k], row.sine) << "angle " << row.k;
        EXPECT_EQ(state->CosineTable[row.k], row.cosine) << "angle " << row.k;
    }
}

TEST_F(TrigTablesTest, RayStepRows)
{
    struct Row {
        int k, stepX, stepY;
    };
    // The larger component is scaled to 255 and the other rounded to nearest: at 100, or 20
    // degrees, 255 x tan 20 is 92.8 and gives 93; at 449, 0.89 gives 1 where truncation would give
    // 0.
    const Row rows[] = {
        {0, 255, 0},
        {1, 255, 1},
        {100, 255, 93},
        {225, 255, 255},
        {226, 253, 255},
        {449, 1, 255},
        {450, 0, 255},
        {451, -1, 255},
        {900, -255, 0},
        {1125, -255, -255},
        {1350, 0, -255},
        {1575, 255, -255},
        {1799, 255, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(state->RayStepX[row.k], row.stepX) << "angle " << row.k;
        EXPECT_EQ(state->RayStepY[row.k], row.stepY) << "angle " << row.k;
    }
}

TEST_F(TrigTablesTest, EveryRayStepHasALargerComponentOf255)
{
    for (int k = 0; k <= 1800; ++k) {
        const int x = std::abs(state->RayStepX[k]);
        const int y = std::abs(state->RayStepY[k]);
        EXPECT_EQ(std::max(x, y), 255) << "angle " << k;
        EXPECT_EQ(x == 0, k == 450 || k == 1350) << "angle " << k;
        EXPECT_EQ(y == 0, k == 0 || k == 900 || k == 1800) << "angle " << k;
    }
}

TEST_F(TrigTablesTest, ColumnAngleRisesByNoMoreThanAStep)
{
    EXPECT_EQ(state->ColumnAngle[0], -146);
    EXPECT_EQ(state->ColumnAngle[160], 0);
    EXPECT_EQ(state->ColumnAngle[319], 145);
    EXPECT_EQ(state->ColumnAngle[2], -144);
    EXPECT_EQ(state->ColumnAngle[3], -144);
    EXPECT_EQ(state->ColumnAngle[317], 144);
    EXPECT_EQ(state->ColumnAngle[318], 144);
    int shared = 0;
    for (int i = 1; i <= 319; ++i) {
        const int rise = state->ColumnAngle[i] - state->ColumnAngle[i - 1];
        EXPECT_TRUE(rise == 0 || rise == 1) << "column " << i;
        shared += rise == 0;
    }
    // The angle climbs from -146 to 145, 291 rises of one over 319 neighbouring pairs, which
    // leaves 28 pairs sharing an angle.
    EXPECT_EQ(shared, 28);
}

TEST_F(TrigTablesTest, ColumnFactorAtTheLinearOffset)
{
    EXPECT_EQ(state->ColumnFactor[160], 100.0f);
    EXPECT_NEAR(state->ColumnFactor[161], 100.0006f, 0.0001f);
    // Matches 100 / cos of the column's distance from 160, taken as angle steps: 160 steps are 32
    // degrees and give 117.918, while the -146 of ColumnAngle would give about 114.56.
    EXPECT_NEAR(state->ColumnFactor[0], 117.918f, 0.001f);
    EXPECT_NEAR(state->ColumnFactor[319], 117.662f, 0.001f);
    // Symmetric about column 160, not about the rounded column angles.
    EXPECT_NEAR(state->ColumnFactor[1], state->ColumnFactor[319], 1e-4f);
}

TEST_F(TrigTablesTest, ColourWordsAreSigned16BitPatterns)
{
    struct Row {
        int colour, high, pair;
    };
    // The words are colour x 256 and colour x 257 wrapped to signed 16 bits: 200 gives 51200 -
    // 65536 = -14336 and 51400 - 65536 = -14136. From 128 up both are negative.
    const Row rows[] = {
        {0, 0, 0},
        {1, 256, 257},
        {127, 32512, 32639},
        {128, -32768, -32640},
        {200, -14336, -14136},
        {255, -256, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(state->ColourHighWord[row.colour], row.high) << "colour " << row.colour;
        EXPECT_EQ(state->ColourPairWord[row.colour], row.pair) << "colour " << row.colour;
    }
}

}  // namespace
}  // namespace bf
