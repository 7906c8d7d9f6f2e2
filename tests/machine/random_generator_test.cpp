/*
 * Checks the range and grid of the generated numbers, the repeatable start and the reseeding.
 * Sequences are compared by drawing from separate generators in step. Each test builds its own
 * generators, so none depends on another's draws.
 */
#include "machine/random_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace bf {
namespace {

TEST(RandomGeneratorTest, NumbersAreMultiplesOfTwoToTheMinus24InTheUnitInterval)
{
    RandomGenerator generator;
    double sum = 0.0;
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i) {
        const float r = generator.next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        // Scaling by 2 to the 24 changes only the exponent, so the product is exact and a
        // fractional part would mean r is off the grid.
        const float scaled = r * 16777216.0f;
        ASSERT_EQ(scaled, std::floor(scaled));
        sum += r;
    }
    EXPECT_NEAR(sum / count, 0.5, 0.01);
}

TEST(RandomGeneratorTest, EveryGeneratorStartsWithTheSameFixedSequence)
{
    RandomGenerator first;
    RandomGenerator second;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(first.next(), second.next());

    // The sequence itself is part of the contract: the textures are built from it.
    RandomGenerator fresh;
    const std::array<float, 3> start = {fresh.next(), fresh.next(), fresh.next()};
    RandomGenerator again;
    for (const float expected : start)
        EXPECT_EQ(again.next(), expected);
}

TEST(RandomGeneratorTest, SeedingRestartsFromTheClockReading)
{
    RandomGenerator unseeded;
    RandomGenerator a;
    RandomGenerator b;
    a.seed(36000.0f);
    // This draw puts b out of step with a, so the equality below shows that seeding discards
    // earlier state.
    b.next();
    b.seed(36000.0f);
    EXPECT_EQ(a.next(), b.next());  // the same reading gives the same sequence

    // Nearby clock readings give different sequences, all different from the fixed start.
    std::set<float> firsts;
    const float unseededFirst = unseeded.next();
    for (int i = 0; i < 100; ++i) {
        RandomGenerator g;
        // Floats near 36000 lie 1/256 apart and the step is 14/256, so the 100 readings are exact
        // and distinct.
        g.seed(36000.0f + static_cast<float>(i) * 0.0546875f);
        const float first = g.next();
        EXPECT_NE(first, unseededFirst);
        firsts.insert(first);
    }
    EXPECT_EQ(firsts.size(), 100u);

    // The two zeros compare equal but differ in their sign bit, and both must seed alike.
    RandomGenerator zero;
    RandomGenerator negativeZero;
    zero.seed(0.0f);
    negativeZero.seed(-0.0f);
    EXPECT_EQ(zero.next(), negativeZero.next());
}

}  // namespace
}  // namespace bf
