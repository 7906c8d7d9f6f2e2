// Division by a small divisor as a multiplication: the floor rows divide a 16-bit step by the row
// number j (1 to 92) and the far walls a texel offset by the wall's height, both once a row.
#pragma once

#include "core/simd.h"

#include <array>
#include <cstdint>

namespace bf {

inline constexpr int EXACT_DIVISOR_LAST = 92;

// Entry d is floor(2^32 / d) + 1 = (2^32 + e) / d with 0 < e <= d. For 0 <= n <= 32768, write
// n = q d + r with 0 <= r < d: n M / 2^32 = q + (r + n e / 2^32) / d, and n e / 2^32 <= 32768 x 92
// / 2^32 < 1, so r + n e / 2^32 < d and the product shifted right by 32 is exactly q.
inline constexpr std::array<uint64_t, EXACT_DIVISOR_LAST + 1> EXACT_RECIPROCALS = [] {
    std::array<uint64_t, EXACT_DIVISOR_LAST + 1> reciprocals{};
    for (int d = 1; d <= EXACT_DIVISOR_LAST; ++d)
        reciprocals[static_cast<std::size_t>(d)] = (uint64_t{1} << 32) / static_cast<uint64_t>(d) + 1;
    return reciprocals;
}();

// n / d truncated toward zero, as C++'s `/`, for -32768 <= n <= 32767 and 1 <= d <= 92.
inline int32_t divideExactly(int32_t n, int d)
{
    const uint64_t magnitude = static_cast<uint64_t>(n < 0 ? -static_cast<int64_t>(n) : n);
    const auto quotient = static_cast<int32_t>((magnitude * EXACT_RECIPROCALS[static_cast<std::size_t>(d)]) >> 32);
    return n < 0 ? -quotient : quotient;
}

// n / d truncated toward zero, as C++'s `/`, in each lane, for integers -32768 <= n <= 32768 and
// 1 <= d <= 92 (all exact as singles). Where d divides n, the single quotient is exact. Elsewhere
// n / d lies at least 1/d >= 1/92 from each integer, and the single nearest it at most half a unit
// in the last place away: below 2^15 that is 2^-9 < 1/92, so the single lies between the same two
// integers and truncation gives the same one. The rounding is symmetric, so negative n agree too.
inline IntLanes divideExactly(FloatLanes n, FloatLanes d) { return convertLanes<IntLanes>(n / d); }

// n / d truncated toward zero, in each lane, for integers 0 <= n <= 32768 and 1 <= d <= 32768 (all
// exact as singles): exactly where the quotient is EXACT_DIVISOR_LAST or less, and at least that
// where it is more, the floor rows' runs asking no more. Where d divides n, the single quotient is
// exact. Elsewhere n / d lies at least 1/d >= 2^-15 from each integer, and the single nearest it at
// most 93 x 2^-24 < 2^-15 away while it is below 93, so truncation gives the same integer; from 93
// on the single is above 92. A test tries every d with the numerators on both sides of each
// multiple up to 93 d: the truncated single quotient never falls as n grows.
inline IntLanes divideExactlyToLast(FloatLanes n, FloatLanes d) { return convertLanes<IntLanes>(n / d); }

}  // namespace bf
