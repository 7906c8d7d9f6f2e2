// The runner's timing line for every figure a run can give it, and for figures no run gives.
#include "run_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace bf {
namespace {

TEST(RunTimingTest, TheLineGivesFramesTimeAndRealTimeWithThousandsMarked)
{
    EXPECT_EQ(timingLine(1200, 0.031, 17.1),
        "1,200 frames in 0.031 s: 38,710 frames a second, 26 \u00b5s a frame, "
        "552x real time");
    EXPECT_EQ(
        timingLine(1, 2e-6, 0.0), "1 frame in 0.000 s: 500,000 frames a second, 2.0 \u00b5s a frame, 0x real time");
    EXPECT_EQ(timingLine(0, 0.5, 0.0), "0 frames in 0.500 s");
}

TEST(RunTimingTest, NoFigureOverflowsWhateverTheRunGivesIt)
{
    // A figure past a long long's range, or none at all, is written as it stands.
    constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(timingLine(3, 0.5, std::fabs(NOT_A_NUMBER)),
        "3 frames in 0.500 s: 6 frames a second, 166667 \u00b5s a frame, nanx real time");
    EXPECT_EQ(timingLine(3, 0.5, std::numeric_limits<double>::infinity()),
        "3 frames in 0.500 s: 6 frames a second, 166667 \u00b5s a frame, infx real time");
    EXPECT_EQ(timingLine(2147483647, 1e-10, 1e300),
        "2,147,483,647 frames in 0.000 s: 2.15e+19 frames a second, 0.0 \u00b5s a frame, infx real time");
    EXPECT_EQ(timingLine(2, 1e-300, 1.0),
        "2 frames in 0.000 s: 2e+300 frames a second, 0.0 \u00b5s a frame, 1e+300x real time");

    EXPECT_EQ(wholeFigure(9223372036854774784.0), "9,223,372,036,854,774,784");  // the last below 2^63
    EXPECT_EQ(wholeFigure(9223372036854775808.0), "9.22e+18");
    EXPECT_EQ(wholeFigure(-9223372036854775808.0), "-9,223,372,036,854,775,808");
    EXPECT_EQ(withThousands(std::numeric_limits<long long>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(withThousands(-1000), "-1,000");
}

}  // namespace
}  // namespace bf
