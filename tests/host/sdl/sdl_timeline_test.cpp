// Where a replay's timeline goes: in the black bars, never over the picture.
#include "host/sdl/sdl_timeline.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace bf {
namespace {

struct TimelineCase {
    std::string name;
    int outputWidth, outputHeight;
    Scaling scaling;
    double fraction;
    std::optional<TimelineBars> bars;
};

class TimelineBarsTest : public ::testing::TestWithParam<TimelineCase> { };

bool overlaps(const Area& a, const Area& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_P(TimelineBarsTest, LiesInTheBlackBars)
{
    const TimelineCase& c = GetParam();
    const Area picture = pictureLayout(c.scaling, 320, 200, c.outputWidth, c.outputHeight).area;
    const std::optional<TimelineBars> bars = timelineBars(picture, c.outputWidth, c.outputHeight, c.fraction);
    ASSERT_EQ(bars, c.bars) << (bars ? std::to_string(bars->track.x) + "," + std::to_string(bars->track.y) + " " +
                std::to_string(bars->track.width) + " x " + std::to_string(bars->track.height) + ", done " +
                std::to_string(bars->done.width) + " x " + std::to_string(bars->done.height)
                                     : std::string("none"));
    if (!bars)
        return;
    const Area output{0, 0, c.outputWidth, c.outputHeight};
    EXPECT_FALSE(overlaps(bars->track, picture));
    EXPECT_TRUE(overlaps(bars->track, output));
    EXPECT_GE(bars->track.x, 0);
    EXPECT_LE(bars->track.x + bars->track.width, c.outputWidth);
    EXPECT_LE(bars->track.y + bars->track.height, c.outputHeight);
}

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, TimelineBarsTest,
    ::testing::Values(
        // The default window is all picture: no timeline, and the window grows none for it.
        TimelineCase{"ExactFourByThree", 960, 720, Scaling::sharp, 0.5, std::nullopt},
        // Integer scaling's 640 x 400 in 960 x 720: 160 rows below, a 6-row bar across the picture.
        TimelineCase{"BelowIntegerPicture", 960, 720, Scaling::integer, 0.5,
            TimelineBars{{160, 560 + 77, 640, 6}, {160, 637, 320, 6}}},
        // A wide window has bars at the sides only: the timeline runs down the right one.
        TimelineCase{"DownTheRightOfAWideWindow", 1920, 1080, Scaling::sharp, 0.25,
            TimelineBars{{1680 + 117, 0, 6, 1080}, {1797, 0, 6, 270}}},
        // A bar of 5 rows takes a thin one of 2; one of 3 rows takes none.
        TimelineCase{
            "ThinBarBelow", 960, 730, Scaling::nearest, 1.0, TimelineBars{{0, 725 + 1, 960, 2}, {0, 726, 960, 2}}},
        TimelineCase{"BarTooThin", 960, 726, Scaling::nearest, 1.0, std::nullopt},
        // Out of range or not a number, the part played is held to the track.
        TimelineCase{
            "PastTheEnd", 960, 720, Scaling::integer, 1.5, TimelineBars{{160, 637, 640, 6}, {160, 637, 640, 6}}},
        TimelineCase{"NotANumber", 960, 720, Scaling::integer, NOT_A_NUMBER,
            TimelineBars{{160, 637, 640, 6}, {160, 637, 0, 6}}}),
    test::CaseName());

}  // namespace
}  // namespace bf
