// divideExactlyToLast: the floor rows' run ends, the truncated quotient of numerators and divisors
// up to 32768, exact up to EXACT_DIVISOR_LAST and at least that beyond.
#include "render/exact_division.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace bf {
namespace {

// The truncated single quotient never falls as the numerator grows, so for each divisor d it is
// right for every numerator when it is q at q d and q - 1 just below, for every q up to 93: each
// run of numerators with one true quotient then lies between two right answers.
TEST(DivideExactlyToLast, IsTheQuotientUpToTheLastDivisorAndAtLeastItBeyond)
{
    constexpr int LARGEST = 32768;
    int wrong = 0;
    for (int d = 1; d <= LARGEST; ++d) {
        for (int q = 1; q <= EXACT_DIVISOR_LAST + 1; ++q) {
            const int multiple = q * d;
            if (multiple - 1 > LARGEST)
                break;
            const auto n = static_cast<float>(multiple);
            const auto divisor = static_cast<float>(d);
            const IntLanes quotients = divideExactlyToLast(
                FloatLanes{n - 1.0f, multiple <= LARGEST ? n : n - 1.0f, 0.0f, static_cast<float>(LARGEST)},
                FloatLanes{divisor, divisor, divisor, divisor});
            wrong += quotients[0] != q - 1;
            wrong += multiple <= LARGEST && quotients[1] != q;
            wrong += quotients[2] != 0;
            wrong +=
                LARGEST / d <= EXACT_DIVISOR_LAST ? quotients[3] != LARGEST / d : quotients[3] < EXACT_DIVISOR_LAST;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace bf
