// Lanes: a few numbers of one kind worked on together, 16 bytes of them, one SSE register's
// worth. Built on GCC's and Clang's vector types, which the compiler splits where the target has
// no such registers; with BRIMFROST_SCALAR_LANES (the CMake option of that name) each lane is a
// plain number and every operation a loop over the lanes, with the same results, so that a native
// build tries the form a target without SIMD runs. Every SIMD statement of the game goes through
// this header.
//
// Both forms behave as GCC's vector types do: integer lanes wrap, a comparison gives a lane of
// all ones where it holds and 0 elsewhere, as a signed integer of the lane's width, and a
// conversion of a single to an integer truncates and takes only values that fit.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if !defined(BRIMFROST_SCALAR_LANES) && defined(__SSE2__)
#include <emmintrin.h>
#define BRIMFROST_SSE2_LANES 1
#endif

namespace bf {

#if defined(BRIMFROST_SCALAR_LANES)

inline constexpr bool VECTOR_LANES = false;

namespace detail {
// The signed integer of T's width: a comparison's lane.
template <class T>
using MaskOf = std::conditional_t<sizeof(T) == 2, int16_t, int32_t>;

// Integer lanes wrap as the vector types' do: the sum is taken unsigned, at least as wide as
// unsigned int so that no promotion makes it signed again, and brought back.
template <class T, class F>
T wrapped(T a, T b, F operation)
{
    if constexpr (std::is_integral_v<T>) {
        using Unsigned = std::conditional_t<(sizeof(T) < sizeof(unsigned)), unsigned, std::make_unsigned_t<T>>;
        return static_cast<T>(operation(static_cast<Unsigned>(a), static_cast<Unsigned>(b)));
    } else {
        return operation(a, b);
    }
}
}  // namespace detail

template <class T, int N>
struct ScalarLanes {
    using Lane = T;
    static constexpr int LANES = N;
    T lanes[N];

    constexpr T& operator[](int k) { return lanes[k]; }
    constexpr const T& operator[](int k) const { return lanes[k]; }
};

template <class T, int N, class F>
[[gnu::always_inline]] inline auto eachLane(const ScalarLanes<T, N>& a, const ScalarLanes<T, N>& b, F operation)
{
    ScalarLanes<decltype(operation(a[0], b[0])), N> result{};
    for (int k = 0; k < N; ++k)
        result[k] = operation(a[k], b[k]);
    return result;
}

// A number beside lanes stands for that number in every lane. The small routines of this header are
// always inlined: each is an instruction or a few, and a call would cost more than its work.
template <class T, int N>
[[gnu::always_inline]] inline constexpr ScalarLanes<T, N> spread(T value)
{
    ScalarLanes<T, N> result{};
    for (int k = 0; k < N; ++k)
        result[k] = value;
    return result;
}

#define BRIMFROST_LANE_OPERATOR(OP, BODY)                                                                              \
    template <class T, int N>                                                                                          \
    ScalarLanes<T, N> operator OP(const ScalarLanes<T, N>& a, const ScalarLanes<T, N>& b)                              \
    {                                                                                                                  \
        return eachLane(a, b, [](T x, T y) { return static_cast<T>(BODY); });                                          \
    }                                                                                                                  \
    template <class T, int N, class U, class = std::enable_if_t<std::is_arithmetic_v<U>>>                              \
    ScalarLanes<T, N> operator OP(const ScalarLanes<T, N>& a, U b)                                                     \
    {                                                                                                                  \
        return a OP spread<T, N>(static_cast<T>(b));                                                                   \
    }                                                                                                                  \
    template <class T, int N, class U, class = std::enable_if_t<std::is_arithmetic_v<U>>>                              \
    ScalarLanes<T, N> operator OP(U a, const ScalarLanes<T, N>& b)                                                     \
    {                                                                                                                  \
        return spread<T, N>(static_cast<T>(a)) OP b;                                                                   \
    }                                                                                                                  \
    template <class T, int N, class U>                                                                                 \
    ScalarLanes<T, N>& operator OP##=(ScalarLanes<T, N>& a, const U& b)                                                \
    {                                                                                                                  \
        return a = a OP b;                                                                                             \
    }

BRIMFROST_LANE_OPERATOR(+, detail::wrapped(x, y, [](auto p, auto q) { return p + q; }))
BRIMFROST_LANE_OPERATOR(-, detail::wrapped(x, y, [](auto p, auto q) { return p - q; }))
BRIMFROST_LANE_OPERATOR(*, detail::wrapped(x, y, [](auto p, auto q) { return p * q; }))
BRIMFROST_LANE_OPERATOR(/, x / y)
BRIMFROST_LANE_OPERATOR(&, x& y)
BRIMFROST_LANE_OPERATOR(|, x | y)
BRIMFROST_LANE_OPERATOR(^, x ^ y)
#undef BRIMFROST_LANE_OPERATOR

template <class T, int N>
ScalarLanes<T, N> operator-(const ScalarLanes<T, N>& a)
{
    return ScalarLanes<T, N>{} - a;
}

template <class T, int N>
ScalarLanes<T, N> operator~(const ScalarLanes<T, N>& a)
{
    return a ^ static_cast<T>(-1);
}

// Shifts of integer lanes: left as an unsigned number, right keeping the sign.
template <class T, int N>
ScalarLanes<T, N> operator<<(const ScalarLanes<T, N>& a, int bits)
{
    return eachLane(a, a, [bits](T x, T) {
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<std::make_unsigned_t<T>>(x) << bits));
    });
}

template <class T, int N>
ScalarLanes<T, N> operator>>(const ScalarLanes<T, N>& a, int bits)
{
    return eachLane(a, a, [bits](T x, T) { return static_cast<T>(x >> bits); });
}

#define BRIMFROST_LANE_COMPARISON(OP)                                                                                  \
    template <class T, int N>                                                                                          \
    ScalarLanes<detail::MaskOf<T>, N> operator OP(const ScalarLanes<T, N>& a, const ScalarLanes<T, N>& b)              \
    {                                                                                                                  \
        return eachLane(a, b, [](T x, T y) { return static_cast<detail::MaskOf<T>>(x OP y ? -1 : 0); });               \
    }                                                                                                                  \
    template <class T, int N, class U, class = std::enable_if_t<std::is_arithmetic_v<U>>>                              \
    ScalarLanes<detail::MaskOf<T>, N> operator OP(const ScalarLanes<T, N>& a, U b)                                     \
    {                                                                                                                  \
        return a OP spread<T, N>(static_cast<T>(b));                                                                   \
    }

BRIMFROST_LANE_COMPARISON(<)
BRIMFROST_LANE_COMPARISON(<=)
BRIMFROST_LANE_COMPARISON(>)
BRIMFROST_LANE_COMPARISON(>=)
BRIMFROST_LANE_COMPARISON(==)
BRIMFROST_LANE_COMPARISON(!=)
#undef BRIMFROST_LANE_COMPARISON

using FloatLanes = ScalarLanes<float, 4>;
using IntLanes = ScalarLanes<int32_t, 4>;
using ShortLanes = ScalarLanes<int16_t, 8>;
using WordLanes = ScalarLanes<uint16_t, 8>;
using ShortQuad = ScalarLanes<int16_t, 4>;

template <class L>
constexpr int laneCount = L::LANES;
template <class L>
using LaneOf = typename L::Lane;

// Lanes of another kind, each lane converted as static_cast converts it.
template <class To, class From>
[[gnu::always_inline]] inline To convertLanes(const From& from)
{
    static_assert(laneCount<To> == laneCount<From>);
    To to{};
    for (int k = 0; k < laneCount<To>; ++k)
        to[k] = static_cast<LaneOf<To>>(from[k]);
    return to;
}

// Where mask's lane is set, a's lane, elsewhere b's.
template <class M, class L>
[[gnu::always_inline]] inline L selectLanes(const M& mask, const L& a, const L& b)
{
    L result{};
    for (int k = 0; k < laneCount<L>; ++k)
        result[k] = mask[k] != 0 ? a[k] : b[k];
    return result;
}

#else

inline constexpr bool VECTOR_LANES = true;

// Four singles, four 32-bit integers, eight 16-bit integers and words; four 16-bit integers, half
// a register, to be widened.
using FloatLanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
using ShortLanes = int16_t __attribute__((vector_size(16)));
using WordLanes = uint16_t __attribute__((vector_size(16)));
using ShortQuad = int16_t __attribute__((vector_size(8)));

template <class L>
constexpr int laneCount = static_cast<int>(sizeof(L) / sizeof(L{}[0]));
template <class L>
using LaneOf = std::remove_cv_t<std::remove_reference_t<decltype(L{}[0])>>;

template <class To, class From>
[[gnu::always_inline]] inline To convertLanes(const From& from)
{
    return __builtin_convertvector(from, To);
}

template <class M, class L>
[[gnu::always_inline]] inline L selectLanes(const M& mask, const L& a, const L& b)
{
    return mask ? a : b;
}

#endif

// Every lane `value`.
template <class L, class T>
[[gnu::always_inline]] inline L lanesOf(T value)
{
    return L{} + static_cast<LaneOf<L>>(value);
}

// count lanes from memory, and into it, with no alignment asked.
template <class L, class T>
[[gnu::always_inline]] inline L loadLanes(const T* from)
{
    L lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <class L, class T>
[[gnu::always_inline]] inline void storeLanes(T* to, const L& lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}

// The same 16 bytes read as lanes of another kind.
template <class To, class From>
[[gnu::always_inline]] inline To lanesAs(const From& from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The lesser and the greater lane by lane, as a < b ? a : b and a > b ? a : b, so where a lane is
// NaN, b's (SSE's minps and maxps agree).
template <class L>
[[gnu::always_inline]] inline L leastOf(const L& a, const L& b)
{
    // Written out rather than through selectLanes: GCC finds the minimum instruction in this form,
    // though for singles not where one side is a constant, so theirs is named.
#if defined(BRIMFROST_SSE2_LANES)
    if constexpr (std::is_same_v<L, FloatLanes>)
        return lanesAs<FloatLanes>(_mm_min_ps(lanesAs<__m128>(a), lanesAs<__m128>(b)));
#endif
    if constexpr (VECTOR_LANES)
        return a < b ? a : b;
    else
        return selectLanes(a < b, a, b);
}

template <class L>
[[gnu::always_inline]] inline L greatestOf(const L& a, const L& b)
{
#if defined(BRIMFROST_SSE2_LANES)
    if constexpr (std::is_same_v<L, FloatLanes>)
        return lanesAs<FloatLanes>(_mm_max_ps(lanesAs<__m128>(a), lanesAs<__m128>(b)));
#endif
    if constexpr (VECTOR_LANES)
        return a > b ? a : b;
    else
        return selectLanes(a > b, a, b);
}

namespace detail {
// Lane 0 of `pick` folded across the lanes: halves, then quarters, then neighbours.
template <class L, class Pick>
[[gnu::always_inline]] inline LaneOf<L> foldLanes(L lanes, Pick pick)
{
    if constexpr (VECTOR_LANES && laneCount<L> == 8) {
        lanes = pick(lanes, __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7, 0, 1, 2, 3));
        lanes = pick(lanes, __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1, 6, 7, 4, 5));
        return pick(lanes, __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2, 5, 4, 7, 6))[0];
    } else if constexpr (VECTOR_LANES && laneCount<L> == 4) {
        lanes = pick(lanes, __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1));
        return pick(lanes, __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2))[0];
    } else {
        L folded = lanes;
        for (int k = 1; k < laneCount<L>; ++k)
            folded = pick(folded, lanesOf<L>(lanes[k]));
        return folded[0];
    }
}
}  // namespace detail

// The least and the greatest lane.
template <class L>
[[gnu::always_inline]] inline LaneOf<L> leastLane(const L& lanes)
{
    return detail::foldLanes(lanes, [](const L& a, const L& b) { return leastOf(a, b); });
}

template <class L>
[[gnu::always_inline]] inline LaneOf<L> greatestLane(const L& lanes)
{
    return detail::foldLanes(lanes, [](const L& a, const L& b) { return greatestOf(a, b); });
}

// The lanes' bits together: OR across every lane, as a lane.
template <class L>
[[gnu::always_inline]] inline LaneOf<L> bitsOfLanes(const L& lanes)
{
    uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    uint64_t bits = halves[0] | halves[1];
    for (std::size_t width = 32; width >= 8 * sizeof(LaneOf<L>); width /= 2)
        bits |= bits >> width;
    return static_cast<LaneOf<L>>(bits);
}

// Whether every lane of a comparison's mask is set.
template <class M>
[[gnu::always_inline]] inline bool allLanes(const M& mask)
{
    static_assert(sizeof(M) == 16);
    uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] & halves[1]) == ~uint64_t{0};
}

// One bit a lane of a comparison's mask, lane k's at bit k.
template <class M>
[[gnu::always_inline]] inline unsigned laneBits(const M& mask)
{
#if defined(BRIMFROST_SSE2_LANES)
    if constexpr (laneCount<M> == 4) {
        return static_cast<unsigned>(_mm_movemask_ps(lanesAs<__m128>(mask)));
    } else {
        const auto words = lanesAs<__m128i>(mask);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(words, words)) & 0xFF);
    }
#else
    unsigned bits = 0;
    for (int k = 0; k < laneCount<M>; ++k)
        bits |= static_cast<unsigned>(mask[k] != 0) << k;
    return bits;
#endif
}

// Singles rounded to the nearest integer, halves to even (the default rounding mode), each lane
// within 32 bits.
[[gnu::always_inline]] inline IntLanes roundLanes(const FloatLanes& lanes)
{
#if defined(BRIMFROST_SSE2_LANES)
    return lanesAs<IntLanes>(_mm_cvtps_epi32(lanesAs<__m128>(lanes)));
#else
    IntLanes rounded{};
    for (int k = 0; k < 4; ++k)
        rounded[k] = static_cast<int32_t>(std::nearbyint(lanes[k]));
    return rounded;
#endif
}

// The square root of each lane, correctly rounded as std::sqrt's.
[[gnu::always_inline]] inline FloatLanes sqrtLanes(const FloatLanes& lanes)
{
#if defined(BRIMFROST_SSE2_LANES)
    return lanesAs<FloatLanes>(_mm_sqrt_ps(lanesAs<__m128>(lanes)));
#else
    FloatLanes roots{};
    for (int k = 0; k < 4; ++k)
        roots[k] = std::sqrt(lanes[k]);
    return roots;
#endif
}

// value rounded as std::nearbyint rounds it, as a 64-bit integer; a value outside int64 and NaN
// give INT64_MIN, which no narrower range takes. SSE2's conversion rounds by the same current
// rounding mode in one instruction where the library's nearbyint is a call.
[[gnu::always_inline]] inline int64_t roundToWhole(double value)
{
#if defined(BRIMFROST_SSE2_LANES)
    return _mm_cvtsd_si64(_mm_set_sd(value));
#else
    const double whole = std::nearbyint(value);
    if (!(whole >= -0x1p63 && whole < 0x1p63))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(whole);
#endif
}

}  // namespace bf
