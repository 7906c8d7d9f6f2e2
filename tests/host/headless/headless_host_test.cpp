#include "host/headless/headless_host.h"

#include "machine/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bf {
namespace {

// Shows a picture of the graphics mode, as the end of a frame does.
void showPicture(HeadlessHost& host)
{
    const std::array<uint8_t, 64000> pixels{};
    const Console text;
    host.present({true, pixels, &text});
}

TEST(HeadlessHostTest, ClockMovesOneStepPerPictureAndIdlePass)
{
    HeadlessHost host;
    EXPECT_EQ(host.clock(), 36000.0f);
    for (int i = 0; i < 70; ++i)
        showPicture(host);
    EXPECT_EQ(host.clock(), 36001.0f);  // exactly, with no drift
    EXPECT_EQ(host.framesShown(), 70);
    host.idle();
    EXPECT_EQ(host.clock(), static_cast<float>(36000.0 + 71.0 / 70.0));
    EXPECT_EQ(host.framesShown(), 70);

    HeadlessHost slow(100.0, 0.5);
    showPicture(slow);
    slow.idle();
    slow.idle();
    EXPECT_EQ(slow.clock(), 101.5f);
}

TEST(HeadlessHostTest, ClockFallsBackToZeroAtMidnight)
{
    HeadlessHost host(86399.5, 0.25);
    showPicture(host);
    EXPECT_EQ(host.clock(), 86399.75f);
    showPicture(host);
    EXPECT_EQ(host.clock(), 0.0f);
    showPicture(host);
    EXPECT_EQ(host.clock(), 0.25f);

    // A reading less than half a float step short of midnight is midnight, not a whole day.
    HeadlessHost lastMoment(86399.999, 0.25);
    EXPECT_EQ(lastMoment.clock(), 0.0f);
    showPicture(lastMoment);
    EXPECT_NEAR(lastMoment.clock(), 0.249f, 1e-6f);

    // Many days on, it still reads within one day.
    HeadlessHost manyDays(0.0, 86400.0 / 7.0);
    for (int i = 0; i < 15; ++i)
        manyDays.idle();
    EXPECT_NEAR(manyDays.clock(), 86400.0 / 7.0, 1e-2);
}

TEST(HeadlessHostTest, TheTitleKeyEndsTheKeyWaitAtOnce)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> titleKey;
        char typed;
        int idles;
    };
    const Case cases[] = {
        {"enter", {HeadlessHost::ENTER_KEY.begin(), HeadlessHost::ENTER_KEY.end()}, '\r', 0},
        {"space", {0x39, 0xB9}, ' ', 0},
        {"shifted", {0x2A, 0x1E, 0x9E, 0xAA}, 'A', 0},
        // Bytes that type nothing still end the wait, as Enter would, after one idle pass.
        {"shift alone", {0x2A, 0xAA}, '\r', 1},
        {"nothing", {}, '\r', 1},
    };
    for (const Case& c : cases) {
        HeadlessHost host(36000.0, 0.5, c.titleKey);
        Machine machine(host);
        EXPECT_EQ(machine.waitForKey(), c.typed) << c.name;
        EXPECT_EQ(host.clock(), 36000.0f + 0.5f * float(c.idles)) << c.name;
    }
}

TEST(HeadlessHostTest, ScriptedBytesArriveWhenTheirFrameStarts)
{
    HeadlessHost host(36000.0, 1.0 / 70.0, {}, {{2, {0x48}}, {2, {0xE0, 0x1D}}, {5, {0xC8}}});
    std::array<uint8_t, 8> bytes{};
    host.startFrame(1);
    EXPECT_EQ(host.takeKeyBytes(bytes), 0u);
    host.startFrame(2);
    ASSERT_EQ(host.takeKeyBytes(bytes), 3u);
    EXPECT_EQ(bytes[0], 0x48);
    EXPECT_EQ(bytes[1], 0xE0);
    EXPECT_EQ(bytes[2], 0x1D);
    EXPECT_EQ(host.takeKeyBytes(bytes), 0u);

    // Frames that start later deliver every line due by then, taken a few bytes at a time.
    host.startFrame(7);
    std::array<uint8_t, 1> one{};
    ASSERT_EQ(host.takeKeyBytes(one), 1u);
    EXPECT_EQ(one[0], 0xC8);
    EXPECT_EQ(host.takeKeyBytes(one), 0u);
    // Once frames run, a key wait gets no Enter of its own.
    host.idle();
    EXPECT_EQ(host.takeKeyBytes(bytes), 0u);
}

TEST(HeadlessHostTest, KeepsTheTextScreenShown)
{
    HeadlessHost host;
    Machine machine(host);
    machine.console().print("Brimfrost", LineEnd::nextZone);
    machine.console().print("By Dr. Tamsorn", LineEnd::newLine);
    machine.console().print("ends in a space ", LineEnd::newLine);
    machine.waitForKey();
    machine.setGraphicsMode();
    machine.showFrame();
    const auto& screen = host.textScreenShown();
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[0], "Brimfrost     By Dr. Tamsorn");
    EXPECT_EQ(screen[1], "ends in a space");  // trailing spaces are trimmed
    EXPECT_EQ(screen[2], "");
    // The text screen was shown in no time; the picture moved the clock on.
    EXPECT_EQ(host.framesShown(), 1);
}

}  // namespace
}  // namespace bf
