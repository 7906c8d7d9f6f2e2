// Division in single-precision lanes that gives C++'s truncated integer quotient: the floor rows
// divide a 16-bit step by the row number j (1 to 92).
#pragma once

#include "core/simd.h"

#include <cstdint>

namespace bf {

inline constexpr int EXACT_DIVISOR_LAST = 92;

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
