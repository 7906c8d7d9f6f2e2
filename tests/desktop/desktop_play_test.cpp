// Playing in the window as a player keeps doing it: pausing by key with the recording seeing no
// gap, the end staying on screen until a key and Enter playing again with a recording of its own,
// the window's minimum size, the pointer hidden over the game, and a key held from the title.
#include "desktop_session.h"

#include "host/replay/recording.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

namespace bf::test {
namespace {

class DesktopPlayTest : public DesktopSession {
protected:
    // The largest step between two clock readings of a recording, and its span.
    void clockSteps(const std::string& file, float& largestGap, float& span)
    {
        Recording recording;
        std::string problem;
        ASSERT_TRUE(readRecording(path(file).string(), recording, problem)) << problem;
        std::vector<float> readings;
        for (const RecordedAsking& asking : recording.askings)
            if (asking.kind == RecordedAsking::Kind::clock)
                readings.push_back(asking.clock);
        ASSERT_GT(readings.size(), 10u);
        largestGap = 0;
        for (std::size_t i = 1; i < readings.size(); ++i)
            largestGap = std::max(largestGap, readings[i] - readings[i - 1]);
        span = readings.back() - readings.front();
    }
};

// Paused by P and again by Pause, three seconds in all: no frame runs, the title bar says how to
// go on, the game's keys pressed meanwhile do not reach it, and the recording's clock readings
// span the time played only. The game then replays headless to the same end.
TEST_F(DesktopPlayTest, PausedByPOrPauseTheGameStandsStillWithNoGapInTheRecording)
{
    startGame({"--record", "r.rec", "--state", "20:early.json", "--state", "end:a.json"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    const auto start = std::chrono::steady_clock::now();
    press("Return");
    ASSERT_TRUE(waitForFile("early.json", 10)) << readFile("game-err.txt");
    for (const std::string key : {"p", "Pause"}) {
        press(key);
        EXPECT_EQ(
            windowNameBecoming("Brimfrost - Paused", 2), "Brimfrost - Paused: P, Pause or a controller's Start goes on")
            << key;
        EXPECT_FALSE(pointerHidden()) << key;
        const std::string fileBefore = readFile("r.rec");
        press("Escape");
        press("Up", 300);
        pause(1200);
        // The recording is flushed at least once a second while frames run: nothing new came.
        EXPECT_EQ(readFile("r.rec").size(), fileBefore.size()) << key;
        EXPECT_TRUE(gameRunning()) << "Esc pressed while paused gave up the game";
        press(key);
        EXPECT_EQ(windowNameBecoming("Brimfrost", 2), "Brimfrost") << key;
        pause(500);
        EXPECT_TRUE(pointerHidden()) << key;
    }
    giveUpAndQuit();
    ASSERT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    float largestGap = 0;
    float span = 0;
    clockSteps("r.rec", largestGap, span);
    EXPECT_LT(largestGap, 0.5f);
    EXPECT_LT(span, wallSeconds - 2.5);
    const RunResult replay = run("--replay r.rec --state end:b.json");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    EXPECT_EQ(readJson("b.json"), readJson("a.json"));
    // Of the keys pressed while paused none reached the game: Esc once, at the end, and no Up.
    Recording recording;
    std::string problem;
    ASSERT_TRUE(readRecording(path("r.rec").string(), recording, problem)) << problem;
    EXPECT_EQ(std::count(recording.keyBytes.begin(), recording.keyBytes.end(), 0x01), 1);
    EXPECT_EQ(std::count(recording.keyBytes.begin(), recording.keyBytes.end(), 0x48), 0);
}

// Given up three times: after each end the window keeps its picture and closing message until a
// key; Enter plays again from the title, and Esc at the third end quits. Each game is recorded to
// a file of its own beside the first, which replays headless to that game's end, and each writes
// the outputs anew: the summary line per game, the end state of the last.
TEST_F(DesktopPlayTest, AfterTheEndEnterPlaysAgainWithARecordingOfItsOwn)
{
    startGame({"--record", "run.rec", "--state", "end:a.json", "--summary"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    for (int game = 1; game <= 3; ++game) {
        press("Return");
        pause(300);
        if (game == 3)
            press("Up", 400);
        press("Escape", 300);
        EXPECT_EQ(windowNameBecoming("Brimfrost - Enter", 10), "Brimfrost - Enter plays again, Esc quits")
            << "game " << game;
        // The end stands: the program waits for the player.
        pause(2000);
        EXPECT_TRUE(gameRunning()) << "game " << game;
        EXPECT_FALSE(pointerHidden()) << "game " << game;
        press(game < 3 ? "Return" : "Escape");
    }
    ASSERT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    EXPECT_EQ(readFile("game-err.txt"), "");

    std::istringstream lines(readFile("game-out.txt"));
    std::string line;
    int game = 0;
    for (const std::string file : {"run.rec", "run-2.rec", "run-3.rec"}) {
        ++game;
        ASSERT_TRUE(std::getline(lines, line)) << "no summary of game " << game;
        EXPECT_NE(line.find("\"outcome\":\"lost\""), std::string::npos) << line;
        const RunResult replay = run("--replay " + file + " --summary --state end:b.json");
        ASSERT_EQ(replay.exitCode, 0) << file << ": " << replay.err;
        EXPECT_EQ(replay.err, "") << file;
        EXPECT_EQ(replay.out, line + "\n") << file;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
    EXPECT_FALSE(exists("run-4.rec"));
    // The end state written last is the third game's.
    EXPECT_EQ(readJson("b.json"), readJson("a.json"));
}

// A recording sent to a device takes every game in turn: playing again makes no numbered file
// beside it (as root, /dev/null-2 in /dev).
TEST_F(DesktopPlayTest, ARecordingToADeviceTakesEveryGameInTurn)
{
    std::filesystem::create_symlink("/dev/null", path("null.rec"));
    startGame({"--record", "null.rec", "--summary"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    for (int game = 1; game <= 2; ++game) {
        press("Return");
        pause(300);
        press("Escape", 300);
        EXPECT_EQ(windowNameBecoming("Brimfrost - Enter", 10), "Brimfrost - Enter plays again, Esc quits")
            << "game " << game;
        press(game < 2 ? "Return" : "Escape");
    }
    ASSERT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    EXPECT_EQ(readFile("game-err.txt"), "");
    const std::string out = readFile("game-out.txt");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_FALSE(exists("null-2.rec"));
}

// The pointer shows at the title but not over the game's picture, in a window or fullscreen.
TEST_F(DesktopPlayTest, ThePointerHidesOverTheGameInAWindowAndFullscreen)
{
    startGame({"--state", "1:first.json"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    EXPECT_FALSE(pointerHidden()) << "at the title";
    press("Return");
    ASSERT_TRUE(waitForFile("first.json", 10)) << readFile("game-err.txt");
    pause(300);
    EXPECT_TRUE(pointerHidden()) << "in a window";
    press("F11");
    geometryBecoming(SCREEN_WIDTH, SCREEN_HEIGHT);
    pause(300);
    EXPECT_TRUE(pointerHidden()) << "fullscreen";
    giveUpAndQuit();
    EXPECT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
}

// The window tells the window manager its least size, which holds it there when asked for less.
TEST_F(DesktopPlayTest, TheWindowManagerKeepsTheWindowAtItsMinimumSize)
{
    startGame({});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    const std::string hints = windowProperty("WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("program specified minimum size: 320 by 240"), std::string::npos) << hints;
    resize(100, 100);
    const WindowGeometry g = geometryBecoming(320, 240);
    EXPECT_EQ(g.width, 320);
    EXPECT_EQ(g.height, 240);
    press("Return");
    giveUpAndQuit();
    EXPECT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
}

// Esc held at the title for a second and a half, past the keyboard's auto-repeat delay: its press
// starts the game and its repeats do not reach it, so the game is still under way.
TEST_F(DesktopPlayTest, EscHeldAtTheTitleStartsTheGameAndDoesNotGiveItUp)
{
    startGame({"--state", "end:a.json", "--summary"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    press("Escape", 1500);
    pause(1000);
    EXPECT_EQ(windowName(), "Brimfrost");
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
    EXPECT_NE(readFile("game-out.txt").find("\"outcome\":\"running\""), std::string::npos) << readFile("game-out.txt");
    EXPECT_GT(readJson("a.json")["frame"].get<int>(), 100);
}

}  // namespace
}  // namespace bf::test
