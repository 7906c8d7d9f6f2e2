// Numbers of the game: checked narrowing, checked division, and the run error they raise.
//
// The game computes in int16, int32 and single precision. Every conversion of a wider value or
// a real into an integer goes through these helpers, which raise RunError instead of reaching
// undefined behaviour; the error trap (error_trap.h) decides what a RunError means.
#pragma once

#include "core/simd.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace bf {

// An execution error of the game: overflow, division by zero, a subscript out of range, a read
// past the end of the level data. Carries a static message, so raising it builds no string.
class RunError : public std::exception {
public:
    explicit RunError(const char* message) noexcept : message_(message) { }
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

[[noreturn]] inline void raiseRunError(const char* message) { throw RunError(message); }

// Integer narrowing, checked.
inline int16_t toInt16(int64_t value)
{
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        raiseRunError("Overflow");
    return static_cast<int16_t>(value);
}

inline int32_t toInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        raiseRunError("Overflow");
    return static_cast<int32_t>(value);
}

namespace detail {
template <class Int>
Int roundToInt(double value)
{
    const int64_t whole = roundToWhole(value);
    if (whole < std::numeric_limits<Int>::min() || whole > std::numeric_limits<Int>::max())
        raiseRunError("Overflow");
    return static_cast<Int>(whole);
}

// value rounded toward minus infinity, checked. Its floor lies in Int's range exactly when value
// lies in [min, max + 1), tested first (NaN fails it); there the truncating conversion is
// defined and is the floor, or one above it for a negative value with a fraction.
template <class Int>
Int floorToInt(double value)
{
    constexpr double LOWEST = std::numeric_limits<Int>::min();
    constexpr double PAST_HIGHEST = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
    if (!(value >= LOWEST && value < PAST_HIGHEST))
        raiseRunError("Overflow");
    const auto truncated = static_cast<int64_t>(value);
    return static_cast<Int>(static_cast<double>(truncated) > value ? truncated - 1 : truncated);
}
}  // namespace detail

// Round to nearest, halves to the even neighbour (the default rounding mode), checked.
inline int16_t roundToInt16(double value) { return detail::roundToInt<int16_t>(value); }
inline int32_t roundToInt32(double value) { return detail::roundToInt<int32_t>(value); }

// Whether roundToInt16 takes value without raising.
inline bool roundsIntoInt16(double value)
{
    const int64_t whole = roundToWhole(value);
    return whole >= std::numeric_limits<int16_t>::min() && whole <= std::numeric_limits<int16_t>::max();
}

// roundToInt16 of a value its caller has proven to round into 16 bits: nothing left to check.
inline int32_t roundProven(double value) { return static_cast<int32_t>(roundToWhole(value)); }

// Round toward minus infinity, checked.
inline int16_t floorToInt16(double value) { return detail::floorToInt<int16_t>(value); }
inline int32_t floorToInt32(double value) { return detail::floorToInt<int32_t>(value); }

// floorToInt16 of a value its caller has proven to lie in [0, 32768): there the truncation is the
// floor, and nothing is left to check.
inline int16_t floorProven(float value) { return static_cast<int16_t>(value); }

// Integer division truncating toward zero and remainder with the dividend's sign, checked.
inline int32_t divide(int32_t dividend, int32_t divisor)
{
    if (divisor == 0)
        raiseRunError("Division by zero");
    return toInt32(static_cast<int64_t>(dividend) / divisor);
}

inline int32_t modulo(int32_t dividend, int32_t divisor)
{
    if (divisor == 0)
        raiseRunError("Division by zero");
    return static_cast<int32_t>(static_cast<int64_t>(dividend) % divisor);
}

// Sign of a number as -1, 0 or 1.
template <class T>
int16_t sign(T value)
{
    return static_cast<int16_t>((value > T(0)) - (value < T(0)));
}

}  // namespace bf
