/*
 * Checks the lane vector types against scalar arithmetic. A shared template runs integer
 * operations on whole vectors, then recomputes each lane in a wider type and compares; the short
 * and int tests supply its inputs. Unsigned words, singles and the scalar rounding have tests of
 * their own, with expected values written out or taken from the standard library.
 */
#include "core/simd.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bf {
namespace {

// Each operation of integer lanes against the same operation on each lane's number, wrapped to
// the lane's width as the vector types wrap it, over values at both ends of the range.
template <class L, class Wide>
void expectIntegerLanesActLaneByLane(const std::array<LaneOf<L>, laneCount<L>>& left)
{
    using T = LaneOf<L>;
    std::array<T, laneCount<L>> right{};
    // The second operand is the first reversed, so each pair of numbers meets in both orders:
    // INT16_MAX against 12345 in lane 0, 12345 against INT16_MAX in lane 7.
    for (int k = 0; k < laneCount<L>; ++k)
        right[static_cast<std::size_t>(k)] = left[static_cast<std::size_t>(laneCount<L> - 1 - k)];
    const auto a = loadLanes<L>(left.data());
    const auto b = loadLanes<L>(right.data());
    const auto sum = a + b, difference = a - b, product = a * b, both = a & b, either = a | b, one = a ^ b;
    const auto flipped = ~a, negated = -a, up = a << 3, down = a >> 3, more = a + 7;
    const auto less = a < b, atMost = a <= b, same = a == b, other = a != 3;
    const L least = leastOf(a, b), greatest = greatestOf(a, b), chosen = selectLanes(less, a, b);
    Wide allBits = 0;
    unsigned lessBits = 0;
    for (int k = 0; k < laneCount<L>; ++k) {
        const Wide x = left[static_cast<std::size_t>(k)], y = right[static_cast<std::size_t>(k)];
        // Wide holds the exact result, so only this cast wraps: negating INT16_MIN gives 32768,
        // which becomes -32768 again.
        const auto wrap = [](Wide v) { return static_cast<T>(v); };
        EXPECT_EQ(sum[k], wrap(x + y)) << k;
        EXPECT_EQ(difference[k], wrap(x - y)) << k;
        EXPECT_EQ(product[k], wrap(x * y)) << k;
        EXPECT_EQ(both[k], wrap(x & y)) << k;
        EXPECT_EQ(either[k], wrap(x | y)) << k;
        EXPECT_EQ(one[k], wrap(x ^ y)) << k;
        EXPECT_EQ(flipped[k], wrap(~x)) << k;
        EXPECT_EQ(negated[k], wrap(-x)) << k;
        EXPECT_EQ(up[k], wrap(x * 8)) << k;
        EXPECT_EQ(down[k], wrap(x >> 3)) << k;
        EXPECT_EQ(more[k], wrap(x + 7)) << k;
        // A true lane has all its bits set, which reads as -1 in a signed lane, not 1.
        EXPECT_EQ(less[k], x < y ? -1 : 0) << k;
        EXPECT_EQ(atMost[k], x <= y ? -1 : 0) << k;
        EXPECT_EQ(same[k], x == y ? -1 : 0) << k;
        EXPECT_EQ(other[k], x != 3 ? -1 : 0) << k;
        EXPECT_EQ(least[k], std::min(x, y)) << k;
        EXPECT_EQ(greatest[k], std::max(x, y)) << k;
        EXPECT_EQ(chosen[k], x < y ? x : y) << k;
        allBits |= x;
        lessBits |= (x < y ? 1u : 0u) << k;
    }
    EXPECT_EQ(leastLane(a), *std::min_element(left.begin(), left.end()));
    EXPECT_EQ(greatestLane(a), *std::max_element(left.begin(), left.end()));
    EXPECT_EQ(bitsOfLanes(a), static_cast<T>(allBits));
    // Lane k gives bit k: the first short input is less in lanes 1, 2, 3 and 7, so the bits are
    // 0b1000'1110.
    EXPECT_EQ(laneBits(less), lessBits);
    // This holds for whatever input: where lane k is less, its mirror lane is greater.
    EXPECT_FALSE(allLanes(less));
    EXPECT_TRUE(allLanes(a == a));
    EXPECT_EQ(laneBits(a == a), (1u << laneCount<L>)-1);
}

TEST(Simd, ShortLanesActLaneByLane)
{
    expectIntegerLanesActLaneByLane<ShortLanes, int32_t>({INT16_MAX, INT16_MIN, -1, 0, 1, 255, -256, 12345});
    expectIntegerLanesActLaneByLane<ShortLanes, int32_t>({3, 3, -7, 8, 9, -32000, 32000, 2});
}

TEST(Simd, IntLanesActLaneByLane)
{
    expectIntegerLanesActLaneByLane<IntLanes, int64_t>({INT32_MAX, INT32_MIN, -1, 70000});
    // Lanes 0 and 3 compare 3 with 3, so equality and the test against 3 are seen both ways.
    expectIntegerLanesActLaneByLane<IntLanes, int64_t>({3, 0, -65536, 3});
}

TEST(Simd, WordLanesCompareAsUnsigned)
{
    const auto words = loadLanes<WordLanes>(std::array<uint16_t, 8>{0, 1, 0x7FFF, 0x8000, 0xFFFF, 2, 3, 4}.data());
    // As signed numbers 0x8000 and 0xFFFF would be negative and not above 0x7FFF; unsigned, lanes
    // 3 and 4 are.
    const ShortLanes above = words > lanesOf<WordLanes>(0x7FFF);
    EXPECT_EQ(laneBits(above), 0b0001'1000u);
    const auto grown = words + lanesOf<WordLanes>(1);
    EXPECT_EQ(grown[4], 0);
    // The bits stay and only their reading changes: 0xFFFF is -1 as a signed short.
    EXPECT_EQ(lanesAs<ShortLanes>(words)[4], -1);
}

// Singles: conversion truncates, rounding takes halves to the even neighbour, roots are the
// library's, and where a lane is NaN the least and greatest take the second operand's.
TEST(Simd, FloatLanesConvertRoundAndTakeRoots)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FloatLanes halves{2.5f, -3.5f, 0.5f, -0.4f};
    const IntLanes rounded = roundLanes(halves);
    const IntLanes truncated = convertLanes<IntLanes>(FloatLanes{2.9f, -2.9f, 32768.0f, -0.5f});
    const FloatLanes roots = sqrtLanes(FloatLanes{2.0f, 0.25f, 1e-30f, 12345.678f});
    // The operands' order matters: lane 0 has NaN first and gives 5, lane 1 has it second and
    // gives NaN.
    const FloatLanes least = leastOf(FloatLanes{nan, 1.0f, -0.0f, 4.0f}, FloatLanes{5.0f, nan, 0.0f, 3.0f});
    const std::array<int32_t, 4> expectedRounded{2, -4, 0, 0}, expectedTruncated{2, -2, 32768, 0};
    const std::array<float, 4> squares{2.0f, 0.25f, 1e-30f, 12345.678f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rounded[k], expectedRounded[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(truncated[k], expectedTruncated[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(roots[k], std::sqrt(squares[static_cast<std::size_t>(k)])) << k;
    }
    EXPECT_EQ(least[0], 5.0f);
    EXPECT_TRUE(std::isnan(least[1]));
    // Zeros of either sign compare equal, so this does not tell which one came back.
    EXPECT_EQ(least[2], 0.0f);
    EXPECT_EQ(least[3], 3.0f);
    EXPECT_EQ(leastLane(FloatLanes{3.0f, -1.5f, 7.0f, 2.0f}), -1.5f);
    EXPECT_EQ(greatestLane(FloatLanes{3.0f, -1.5f, 7.0f, 2.0f}), 7.0f);
    // Only lanes 1 and 3, holding 5 and 9, exceed 2.
    EXPECT_EQ(laneBits(FloatLanes{1.0f, 5.0f, -2.0f, 9.0f} > 2.0f), 0b1010u);
}

TEST(Simd, RoundToWholeIsTheLibrarysOrTheLeastForWhatDoesNotFit)
{
    // -9.2e18 lies just inside the int64_t range, whose least is about -9.22e18.
    for (double value : {2.5, 3.5, -2.5, -0.5, 1e18, -9.2e18, 123456.75})
        EXPECT_EQ(roundToWhole(value), static_cast<int64_t>(std::nearbyint(value))) << value;
    // Casting these to int64_t is undefined in C++, so the expected value is named instead of
    // computed.
    for (double value :
        {1e19, -1e19, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(roundToWhole(value), std::numeric_limits<int64_t>::min()) << value;
}

}  // namespace
}  // namespace bf
