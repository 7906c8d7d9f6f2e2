// A recording played in the window with brimfrost --replay: left alone it ends where
// brimfrost-run's replay of it ends; paused, stepped, sped up, sought and taken over with the
// replay's keys, and the game taken over recorded to a file whose headless replay ends as the
// window's game did.
#include "desktop_session.h"

#include "host/replay/recording.h"
#include "host/replay/replay_timeline.h"
#include "support/case_name.h"

#include <filesystem>
#include <functional>
#include <regex>

namespace bf::test {
namespace {

// A file of the golden runs, beside this test's source.
std::filesystem::path goldenFile(const std::string& name)
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "golden" / name;
}

class DesktopWindowReplayTest : public DesktopSession {
protected:
    // The window's title once `wanted` holds of it; the last one read after 20 seconds.
    std::string titleOnce(const std::function<bool(const std::string&)>& wanted)
    {
        std::string title;
        for (int tries = 0; tries < 400; ++tries) {
            title = windowName();
            if (wanted(title))
                break;
            pause(50);
        }
        return title;
    }

    std::string titleWith(const std::string& words)
    {
        return titleOnce([&](const std::string& title) { return title.find(words) != std::string::npos; });
    }

    std::string titleAtFrame(int frame)
    {
        return titleOnce([&](const std::string& title) { return frameIn(title) == frame; });
    }

    // The frame the title shows; -1 for none.
    static int frameIn(const std::string& title)
    {
        std::smatch match;
        static const std::regex FRAME("frame ([0-9]+) of");
        return std::regex_search(title, match, FRAME) ? std::stoi(match[1]) : -1;
    }

    void copyGolden(const std::string& name)
    {
        std::filesystem::copy_file(goldenFile(name), path(name), std::filesystem::copy_options::overwrite_existing);
    }
};

struct UntouchedCase {
    std::string name;
    std::string file;
    // brimfrost-run's options that record it; empty for a golden run's recording.
    std::string recorded;
    std::string endWords;  // what the title says at the end
};

class UntouchedReplayTest : public DesktopWindowReplayTest, public ::testing::WithParamInterface<UntouchedCase> { };

// Left alone, the replay plays to the recording's end and stays there until the window is
// closed; its state, summary and screen are then those of brimfrost-run's replay.
TEST_P(UntouchedReplayTest, EndsInTheStateOfTheHeadlessReplay)
{
    const UntouchedCase& c = GetParam();
    if (c.recorded.empty()) {
        copyGolden(c.file);
    } else {
        writeFile("esc.input", "60 01\n");
        const RunResult recorded = run(c.recorded);
        ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    }
    startGame({"--replay", c.file, "--state", "end:w.json", "--shot", "end:w.png", "--summary"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    const std::string title = titleWith(c.endWords);
    ASSERT_NE(title.find(c.endWords), std::string::npos) << title;
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
    EXPECT_EQ(readFile("game-err.txt"), "");

    const RunResult replay = run("--replay " + c.file + " --state end:h.json --shot end:h.png --summary");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(readJson("w.json"), readJson("h.json"));
    EXPECT_EQ(readFile("w.png"), readFile("h.png"));
    EXPECT_EQ(readFile("game-out.txt"), replay.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, UntouchedReplayTest,
    ::testing::Values(UntouchedCase{"StoppedRun", "walk.rec", "", "the end of the recording"},
        UntouchedCase{
            "GameGivenUp", "ended.rec", "--frames 300 --input esc.input --record ended.rec", "the game has ended"}),
    CaseName());

TEST_F(DesktopWindowReplayTest, PausedSteppedSpedUpSoughtAndTakenOver)
{
    copyGolden("loss.rec");
    // An earlier take-over's file is kept: this one is numbered beside it.
    writeFile("loss-takeover.rec", "kept");
    Recording recording;
    std::string problem;
    ASSERT_TRUE(readRecording(path("loss.rec").string(), recording, problem)) << problem;
    const ReplayTimeline timeline(recording);
    startGame({"--replay", "loss.rec", "--state", "end:w.json"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    ASSERT_GT(frameIn(titleOnce([](const std::string& title) { return frameIn(title) > 70; })), 70);

    // Paused, the frame stands; each step plays one.
    press("space");
    std::string title = titleWith("paused");
    ASSERT_NE(title.find("paused"), std::string::npos) << title;
    const int paused = frameIn(title);
    pause(300);
    EXPECT_EQ(frameIn(windowName()), paused);
    press("period");
    EXPECT_EQ(frameIn(titleAtFrame(paused + 1)), paused + 1);
    press("period");
    press("period");
    EXPECT_EQ(frameIn(titleAtFrame(paused + 3)), paused + 3);

    // Five recorded seconds on, three times, and back, to the very frames the recorded time gives.
    // Back from beyond 15 s, the replay goes on from its checkpoint at 10 s, which it plays while
    // it stands still.
    int on = paused + 3;
    for (int seek = 0; seek < 3; ++seek) {
        on = timeline.frameAfter(on, 5.0);
        press("Right");
        EXPECT_EQ(frameIn(titleAtFrame(on)), on);
    }
    pause(1000);
    const int back = timeline.frameAfter(on, -5.0);
    ASSERT_GT(back, timeline.frameAfter(0, 10.0));
    press("Left");
    title = titleAtFrame(back);
    EXPECT_EQ(frameIn(title), back);
    EXPECT_NE(title.find("paused"), std::string::npos) << title;

    // Four times as fast, playing on; then a quarter of the pace, the slowest.
    press("equal");
    press("equal");
    title = titleWith(", 4x");
    EXPECT_NE(title.find(", 4x"), std::string::npos) << title;
    press("space");
    EXPECT_GT(frameIn(titleOnce([&](const std::string& t) { return frameIn(t) > back + 70; })), back + 70);
    for (int i = 0; i < 5; ++i)
        press("minus");
    title = titleWith(", 1/4x");
    EXPECT_NE(title.find(", 1/4x"), std::string::npos) << title;

    // Taken over while paused: the game goes on under the keys, recorded beside the replay.
    press("space");
    title = titleWith("paused");
    const int takenAt = frameIn(title);
    ASSERT_GT(takenAt, back) << title;
    press("t");
    title = titleWith("taken over");
    EXPECT_NE(title.find("taken over after frame " + std::to_string(takenAt) + ", recording to loss-takeover-2.rec"),
        std::string::npos)
        << title;
    press("Up", 600);
    press("Left", 300);
    press("Control_L", 300);
    press("Escape", 300);
    // Its end stays on the screen, as every game's in the window does, until Esc.
    title = titleWith("Enter plays again");
    EXPECT_EQ(title, "Brimfrost - Enter plays again, Esc quits");
    press("Escape");
    ASSERT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    EXPECT_EQ(readFile("game-err.txt"), "");

    // Its headless replay passes through the replayed frame and ends where the window's game did.
    const std::string at = std::to_string(takenAt);
    EXPECT_EQ(readFile("loss-takeover.rec"), "kept");
    const RunResult replay = run("--replay loss-takeover-2.rec --state " + at + ":t.json --state end:h.json --summary");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    EXPECT_NE(replay.out.find("\"outcome\":\"lost\""), std::string::npos) << replay.out;
    const nlohmann::json end = readJson("w.json");
    EXPECT_EQ(readJson("h.json"), end);
    const RunResult original = run("--replay loss.rec --state " + at + ":o.json --state end:oe.json");
    ASSERT_EQ(original.exitCode, 0) << original.err;
    EXPECT_EQ(readJson("t.json"), readJson("o.json"));
    // The player's keys reached the game: it ended by Esc long before the recorded one did.
    EXPECT_LT(end["frame"].get<int>(), readJson("oe.json")["frame"].get<int>());
    EXPECT_EQ(end["KeyTable"][1], 1);
}

}  // namespace
}  // namespace bf::test
