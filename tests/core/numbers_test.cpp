/*
 * Checks the number conversions and the bounds-checked tables the game is built on. A result that
 * does not fit its type, a division by zero or an index outside a table throws RunError instead of
 * wrapping or touching other memory. The conversions are tried on chosen edge values and then,
 * over the whole 16-bit range, against the standard library.
 */
#include "core/numbers.h"
#include "core/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bf {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A half goes to the even side, so 159.5 and 160.5 both give 160. -32768.5 still fits, because it
// rounds to -32768.
TEST(Numbers, RoundingSendsHalvesToTheEvenNeighbour)
{
    struct Case {
        double value;
        int expected;
    };
    for (Case c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {159.5, 160}, {160.5, 160},
             {-0.4, 0}, {32767.4, 32767}, {-32768.5, -32768}}) {
        EXPECT_EQ(roundToInt16(c.value), c.expected) << c.value;
        EXPECT_EQ(roundToInt32(c.value), c.expected) << c.value;
    }
}

// Every value whose rounding or floor lands in or near the 16-bit range, in steps of 1/8, and
// the ends of the 32-bit range: the conversions agree with the library's nearbyint and floor.
TEST(Numbers, RoundingAndFloorAgreeWithTheLibraryAcrossTheRange)
{
    // The expected value decides whether a throw is due: 32767.5 rounds to 32768 and must throw,
    // but its floor, 32767, is fine. The 32-bit versions must succeed for every value passed in.
    const auto check = [](double value) {
        const double rounded = std::nearbyint(value);
        if (rounded >= -32768.0 && rounded <= 32767.0)
            EXPECT_EQ(roundToInt16(value), rounded) << value;
        else
            EXPECT_THROW(roundToInt16(value), RunError) << value;
        const double floor = std::floor(value);
        if (floor >= -32768.0 && floor <= 32767.0)
            EXPECT_EQ(floorToInt16(value), floor) << value;
        else
            EXPECT_THROW(floorToInt16(value), RunError) << value;
        EXPECT_EQ(roundToInt32(value), rounded) << value;
        EXPECT_EQ(floorToInt32(value), floor) << value;
    };
    // Eighths are exact in binary, so the halves in this sweep are true ties.
    for (int eighths = -32770 * 8; eighths <= 32770 * 8; ++eighths)
        check(eighths / 8.0);
    for (double value : {-2147483648.0, -2147483647.5, -2147483647.25, 2147483647.0, 2147483646.75, -1e-300, -0.0})
        check(value);
}

// The limits differ between rounding and floor. -32768.5 rounds into range but its floor is
// -32769, while 32767.5 is too big to round but not to floor.
TEST(Numbers, EveryConversionThatDoesNotFitIsARunError)
{
    for (double value : {32767.5, -32769.0, 40000.0, 1e19, -1e19, inf, -inf, nan})
        EXPECT_THROW(roundToInt16(value), RunError) << value;
    for (double value : {2147483647.5, -2147483649.0, 1e300, -1e300, 1e19, inf, nan})
        EXPECT_THROW(roundToInt32(value), RunError) << value;
    for (double value : {32768.0, -32768.5, 1e19, -1e19, inf, -inf, nan})
        EXPECT_THROW(floorToInt16(value), RunError) << value;
    for (double value : {2147483648.0, -2147483648.5, 1e300, -1e300, nan})
        EXPECT_THROW(floorToInt32(value), RunError) << value;
    EXPECT_EQ(floorToInt16(-32768.0), -32768);
    EXPECT_EQ(floorToInt32(-0.5), -1);
    EXPECT_THROW(toInt16(32768), RunError);
    EXPECT_THROW(toInt16(-32769), RunError);
    EXPECT_EQ(toInt16(-32768), -32768);
    EXPECT_THROW(toInt32(int64_t(1) << 31), RunError);
}

// floorProven is floorToInt16 wherever a caller may prove a value: 0 to just below 32768.
TEST(Numbers, TheProvenFloorIsTheCheckedOneFromZeroTo32768)
{
    for (int eighths = 0; eighths < 32768 * 8; ++eighths) {
        const float value = static_cast<float>(eighths) / 8;
        EXPECT_EQ(floorProven(value), floorToInt16(value)) << value;
        // This is the next float above value, still under 32768, so each step is also tried just
        // off an exact eighth.
        const float below = std::nextafter(value, 32768.0f);
        EXPECT_EQ(floorProven(below), floorToInt16(below)) << below;
    }
    for (float value : {-0.0f, std::numeric_limits<float>::denorm_min(), std::nextafter(1.0f, 0.0f),
             std::nextafter(60.0f, 0.0f), std::nextafter(32768.0f, 0.0f)})
        EXPECT_EQ(floorProven(value), floorToInt16(value)) << value;
}

// -7 / 2 gives -3, not -4, and a negative angle stays negative after modulo. 3753 less two turns
// of 1800 is 153.
TEST(Numbers, DivisionTruncatesAndTheRemainderKeepsTheDividendsSign)
{
    EXPECT_EQ(divide(-7, 2), -3);
    EXPECT_EQ(modulo(-7, 1800), -7);
    EXPECT_EQ(modulo(1793 + 1960, 1800), 153);
    EXPECT_THROW(divide(1, 0), RunError);
    EXPECT_THROW(modulo(1, 0), RunError);
    // The one quotient of two int32 values that does not fit.
    EXPECT_THROW(divide(std::numeric_limits<int32_t>::min(), -1), RunError);
    // The remainder is 0 and fits, so it must not throw, although the matching quotient does.
    EXPECT_EQ(modulo(std::numeric_limits<int32_t>::min(), -1), 0);
}

// Each index is checked against its own size. grid(4, 0) must throw even though a flat position
// worked out from it could still fall inside the eight cells. The access itself throws, without
// anything being written.
TEST(Tables, AnIndexOutsideATableIsARunError)
{
    Table<int16_t, 3> table;
    Grid<int16_t, 4, 2> grid;
    Grid3<int16_t, 2, 3, 4> cube;
    table[2] = 5;
    EXPECT_EQ(table[2], 5);
    EXPECT_THROW(table[3], RunError);
    EXPECT_THROW(table[-1], RunError);
    grid(3, 1) = 7;
    EXPECT_EQ(grid(3, 1), 7);
    EXPECT_THROW(grid(4, 0), RunError);
    EXPECT_THROW(grid(0, 2), RunError);
    EXPECT_THROW(grid(-1, 0), RunError);
    EXPECT_THROW(cube(0, 3, 0), RunError);
    EXPECT_THROW(cube(0, 0, 4), RunError);
}

}  // namespace
}  // namespace bf
