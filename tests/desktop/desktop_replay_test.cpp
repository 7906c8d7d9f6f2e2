// A game played with real keys in the window and recorded, then replayed by brimfrost-run: the
// same state and the same screen at the end, and a recording cut short by a killed process
// replays to its last complete frame.
#include "desktop_session.h"

namespace bf::test {
namespace {

class DesktopReplayTest : public DesktopSession {
protected:
    // Walks, turns, fires the plasma gun and the machine gun, cheats, takes a screenshot.
    void play()
    {
        press("Return");
        pause(300);
        press("Up", 700);
        press("Left", 400);
        press("Control_L", 200);
        press("2");
        // The plasma gun's cooldown runs out first.
        press("Control_L", 1500);
        press("Right", 300);
        press("j");
        press("F12");
        press("Down", 300);
    }
};

TEST_F(DesktopReplayTest, ARecordedGameReplaysToTheSameStateAndScreen)
{
    startGame({"--record", "r.rec", "--state", "end:a.json", "--shot", "end:a.png"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    play();
    giveUpAndQuit();
    ASSERT_EQ(waitForGame(20), 0) << readFile("game-err.txt");
    EXPECT_EQ(filesStartingWith("brimfrost-").size(), 1u);

    const RunResult replay = run("--replay r.rec --state end:b.json --shot end:b.png");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    const nlohmann::json a = readJson("a.json");
    EXPECT_EQ(readJson("b.json"), a);
    EXPECT_EQ(readFile("b.png"), readFile("a.png"));
    // The keys did reach the game: it walked, fired both guns and cheated.
    EXPECT_GT(a["frame"].get<int>(), 100);
    EXPECT_EQ(a["cheat"], 1);
    EXPECT_LT(a["ammo"][0].get<int>(), 35);
    EXPECT_LT(a["ammo"][1].get<int>(), 300);
    EXPECT_NE(a["playerX"].get<double>(), 17.5);
}

// Closed in the middle of the game: the frame under way finishes, the end outputs are written and
// the recording is whole, so its replay ends in the same state with nothing to say.
TEST_F(DesktopReplayTest, AGameClosedMidwayEndsCleanlyAndItsRecordingReplaysWhole)
{
    startGame({"--record", "r.rec", "--state", "end:a.json", "--summary"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    press("Return");
    press("Up", 500);
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
    EXPECT_NE(readFile("game-out.txt").find("\"outcome\":\"running\""), std::string::npos) << readFile("game-out.txt");

    const RunResult replay = run("--replay r.rec --state end:b.json --summary");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    EXPECT_EQ(replay.out, readFile("game-out.txt"));
    EXPECT_EQ(readJson("b.json"), readJson("a.json"));
}

TEST_F(DesktopReplayTest, ARecordingCutShortByAKillReplaysToItsLastCompleteFrame)
{
    startGame({"--record", "r.rec", "--state", "30:a30.json"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    play();
    // Frames written so far are flushed within a second.
    pause(1200);
    killGame();

    const RunResult replay = run("--replay r.rec --state 30:b30.json --state end:end.json --summary");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const int frames = readJson("end.json")["frame"];
    EXPECT_GT(frames, 30);
    EXPECT_EQ(replay.err,
        "brimfrost-run: r.rec: cut short; replayed to its last complete frame, " + std::to_string(frames) + "\n");
    EXPECT_NE(replay.out.find("\"outcome\":\"running\""), std::string::npos) << replay.out;
    EXPECT_EQ(readJson("b30.json"), readJson("a30.json"));
}

}  // namespace
}  // namespace bf::test
