#include "host/headless_host.h"

#include <gtest/gtest.h>

namespace bf {
namespace {

TEST(HeadlessPlatformTest, ClockMovesOneStepPerFrameAndIdlePass)
{
    HeadlessPlatform platform;
    EXPECT_EQ(platform.clock(), 36000.0f);
    for (int i = 0; i < 70; ++i)
        platform.showFrame();
    EXPECT_EQ(platform.clock(), 36001.0f);  // exactly, with no drift
    EXPECT_EQ(platform.framesShown(), 70);
    platform.idle();
    EXPECT_EQ(platform.clock(), static_cast<float>(36000.0 + 71.0 / 70.0));
    EXPECT_EQ(platform.framesShown(), 70);

    HeadlessPlatform slow(100.0, 0.5);
    slow.showFrame();
    slow.idle();
    slow.idle();
    EXPECT_EQ(slow.clock(), 101.5f);
}

TEST(HeadlessPlatformTest, ClockFallsBackToZeroAtMidnight)
{
    HeadlessPlatform platform(86399.5, 0.25);
    platform.showFrame();
    EXPECT_EQ(platform.clock(), 86399.75f);
    platform.showFrame();
    EXPECT_EQ(platform.clock(), 0.0f);
    platform.showFrame();
    EXPECT_EQ(platform.clock(), 0.25f);

    // A reading less than half a float step short of midnight is midnight, not a whole day.
    HeadlessPlatform lastMoment(86399.999, 0.25);
    EXPECT_EQ(lastMoment.clock(), 0.0f);
    lastMoment.showFrame();
    EXPECT_NEAR(lastMoment.clock(), 0.249f, 1e-6f);

    // Many days on, it still reads within one day.
    HeadlessPlatform manyDays(0.0, 86400.0 / 7.0);
    for (int i = 0; i < 15; ++i)
        manyDays.idle();
    EXPECT_NEAR(manyDays.clock(), 86400.0 / 7.0, 1e-2);
}

TEST(HeadlessPlatformTest, ThePlatformsOwnWaitsCompleteAtOnce)
{
    HeadlessPlatform platform;
    EXPECT_EQ(platform.waitForKey(), "\r");  // Enter by default
    platform.setTitleKeyBytes({0x39, 0xB9});
    EXPECT_EQ(platform.waitForKey(), " ");
    platform.setTitleKeyBytes({0x2A, 0x1E, 0x9E, 0xAA});
    EXPECT_EQ(platform.waitForKey(), "A");
    // Bytes that type nothing still end the wait, as Enter would.
    platform.setTitleKeyBytes({0x2A, 0xAA});
    EXPECT_EQ(platform.waitForKey(), "\r");
    platform.setTitleKeyBytes({});
    EXPECT_EQ(platform.waitForKey(), "\r");

    platform.waitSecondOrKey();
    EXPECT_EQ(platform.clock(), 36000.0f);
}

TEST(HeadlessPlatformTest, CountsTonesAndKeepsTheTextScreen)
{
    HeadlessPlatform platform;
    platform.tone(40, 1);
    platform.tone(40, 1);
    EXPECT_EQ(platform.tonesRequested(), 2);

    platform.console().print("Brimfrost", LineEnd::nextZone);
    platform.console().print("By Dr. Tamsorn", LineEnd::newLine);
    platform.console().print("ends in a space ", LineEnd::newLine);
    platform.setGraphicsMode();
    const auto& screen = platform.textScreenBeforeGraphics();
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[0], "Brimfrost     By Dr. Tamsorn");
    EXPECT_EQ(screen[1], "ends in a space");  // trailing spaces are trimmed
    EXPECT_EQ(screen[2], "");
    EXPECT_TRUE(platform.graphicsMode());
}

} // namespace
} // namespace bf
