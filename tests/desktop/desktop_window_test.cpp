// The desktop window under a real X server: fullscreen by Alt+Enter and F11, F12's screenshot,
// the starting size and scaling, and the game standing still while the window is in the
// background. None of the window's keys may reach the game, at the title either.
#include "desktop_session.h"

#include "host/replay/recording.h"

#include <algorithm>
#include <chrono>

namespace bf::test {
namespace {

class DesktopWindowTest : public DesktopSession { };

TEST_F(DesktopWindowTest, FullscreenAndScreenshotKeysLeaveTheTitleStanding)
{
    startGame({"--scale", "2", "--scaling", "integer", "--state", "1:first.json", "--summary"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    WindowGeometry g = geometry();
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);

    // At the title, where any key of the game's would start it.
    for (const std::string key : {"F11", "alt+Return"}) {
        press(key);
        g = geometryBecoming(SCREEN_WIDTH, SCREEN_HEIGHT);
        EXPECT_EQ(g.width, SCREEN_WIDTH) << key;
        EXPECT_EQ(g.height, SCREEN_HEIGHT) << key;
        EXPECT_EQ(g.x, 0) << key;
        press(key);
        g = geometryBecoming(640, 480);
        EXPECT_EQ(g.width, 640) << key << " again";
        EXPECT_EQ(g.height, 480) << key << " again";
    }
    press("F12");
    const auto saved = std::chrono::steady_clock::now();
    pause(300);
    const std::vector<std::string> shots = filesStartingWith("brimfrost-");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].size(), std::string("brimfrost-YYYYMMDD-HHMMSS.png").size()) << shots[0];
    EXPECT_EQ(windowName(), "Brimfrost - saved " + shots[0]);
    EXPECT_FALSE(exists("first.json")) << "a window key started the game";

    press("Return");
    ASSERT_TRUE(waitForFile("first.json", 10)) << readFile("game-err.txt");
    std::this_thread::sleep_until(saved + std::chrono::milliseconds(2300));
    EXPECT_EQ(windowName(), "Brimfrost") << "the message stays two seconds only";
    giveUpAndQuit();
    EXPECT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    EXPECT_NE(readFile("game-out.txt").find("\"outcome\":\"lost\""), std::string::npos) << readFile("game-out.txt");
    EXPECT_EQ(readFile("game-err.txt"), "");
}

// Muted, the game says nothing about sound, whatever the machine has.
TEST_F(DesktopWindowTest, StartsFullscreenWhenAsked)
{
    startGame({"--fullscreen", "--mute"}, true);
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    const WindowGeometry g = geometryBecoming(SCREEN_WIDTH, SCREEN_HEIGHT);
    EXPECT_EQ(g.width, SCREEN_WIDTH);
    EXPECT_EQ(g.height, SCREEN_HEIGHT);
    press("F11");
    EXPECT_EQ(geometryBecoming(960, 720).width, 960);
    press("Return");
    giveUpAndQuit();
    EXPECT_EQ(waitForGame(20), 0);
    EXPECT_EQ(readFile("game-err.txt"), "");
}

// Nothing of the sound library's own reaches the terminal, only the game's one line.
TEST_F(DesktopWindowTest, WithoutASoundDeviceOneLineSaysTheGamePlaysSilently)
{
    startGame({"--state", "1:first.json"}, true);
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    press("Return");
    ASSERT_TRUE(waitForFile("first.json", 10)) << readFile("game-err.txt");
    giveUpAndQuit();
    ASSERT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    const std::string err = readFile("game-err.txt");
    if (err.empty())
        GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(err, "brimfrost: no sound device; the game plays silently\n");
}

// Three seconds in the background in the middle of a recorded game: no frame runs and the
// game's clock stands still, so the clock readings of the whole recording span the time in
// front only, with no gap anywhere.
TEST_F(DesktopWindowTest, InTheBackgroundTheGameStandsStill)
{
    startGame({"--record", "r.rec", "--state", "20:early.json"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    const auto start = std::chrono::steady_clock::now();
    press("Return");
    ASSERT_TRUE(waitForFile("early.json", 10)) << readFile("game-err.txt");
    focus(false);
    const std::string fileBefore = readFile("r.rec");
    pause(3000);
    // The recording is flushed at least once a second while frames run: nothing new came.
    EXPECT_EQ(readFile("r.rec").size(), fileBefore.size());
    focus(true);
    pause(1000);
    giveUpAndQuit();
    ASSERT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    Recording recording;
    std::string problem;
    ASSERT_TRUE(readRecording(path("r.rec").string(), recording, problem)) << problem;
    std::vector<float> readings;
    for (const RecordedAsking& asking : recording.askings)
        if (asking.kind == RecordedAsking::Kind::clock)
            readings.push_back(asking.clock);
    ASSERT_GT(readings.size(), 10u);
    float largestGap = 0;
    for (std::size_t i = 1; i < readings.size(); ++i)
        largestGap = std::max(largestGap, readings[i] - readings[i - 1]);
    EXPECT_LT(largestGap, 0.5f);
    EXPECT_LT(readings.back() - readings.front(), wallSeconds - 2.5);
}

}  // namespace
}  // namespace bf::test
