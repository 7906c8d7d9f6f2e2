// Recording and replaying whole runs of brimfrost-run.
#include "run_support.h"

#include <filesystem>

namespace bf::test {
namespace {

constexpr const char* KEYS = "# walk, turn, fire both weapons, cheat\n"
                             "1 E0 48\n40 E0 4B 1D\n70 E0 CB 9D\n90 03\n91 83 1D\n150 9D 24\n151 A4\n200 E0 C8\n";

class RecordingRunTest : public RunnerTest { };

TEST_F(RecordingRunTest, AReplayPlaysTheSameGameAsTheRecordedRun)
{
    writeFile("keys.txt", KEYS);
    const RunResult recorded = run("--frames 300 --clock 50000 --dt 0.02 --input keys.txt --record r.rec "
                                   "--state 150:a150.json --state end:a.json --shot end:a.png --summary");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const RunResult replayed =
        run("--replay r.rec --state 150:b150.json --state end:b.json --shot end:b.png --summary");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(readFile("b150.json"), readFile("a150.json"));
    EXPECT_EQ(readFile("b.json"), readFile("a.json"));
    EXPECT_EQ(readFile("b.png"), readFile("a.png"));
    EXPECT_EQ(readJson("b.json")["frame"], 300);

    // A game that ended replays its end sequence too; a re-recording of a replay is the same file.
    writeFile("esc.txt", "20 01\n21 81\n");
    ASSERT_EQ(run("--frames 100 --input esc.txt --record esc.rec --summary").exitCode, 0);
    const RunResult ended = run("--replay esc.rec --record again.rec --summary");
    EXPECT_NE(ended.out.find("\"outcome\":\"lost\""), std::string::npos) << ended.out;
    EXPECT_EQ(readFile("again.rec"), readFile("esc.rec"));
}

TEST_F(RecordingRunTest, ACutRecordingReplaysToItsLastCompleteFrame)
{
    writeFile("keys.txt", KEYS);
    ASSERT_EQ(run("--frames 300 --input keys.txt --record r.rec").exitCode, 0);
    const std::string whole = readFile("r.rec");
    writeFile("cut.rec", whole.substr(0, whole.size() / 2));
    ASSERT_EQ(run("--frames 300 --input keys.txt --state 1:a1.json").exitCode, 0);

    const RunResult cut = run("--replay cut.rec --state end:cut.json --state 1:b1.json --summary");
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    const int frames = readJson("cut.json")["frame"];
    EXPECT_GT(frames, 100);
    EXPECT_LT(frames, 200);
    EXPECT_EQ(cut.err,
        "brimfrost-run: cut.rec: cut short; replayed to its last complete frame, " + std::to_string(frames) + "\n");
    EXPECT_NE(cut.out.find("\"outcome\":\"running\""), std::string::npos) << cut.out;
    EXPECT_EQ(readFile("b1.json"), readFile("a1.json"));
}

TEST_F(RecordingRunTest, FilesThatAreNotWholeRecordingsAreRefusedInOneLine)
{
    writeFile("keys.txt", KEYS);
    ASSERT_EQ(run("--frames 50 --input keys.txt --record r.rec").exitCode, 0);
    std::string newer = readFile("r.rec");
    newer[8] = 2;
    std::string damaged = readFile("r.rec");
    damaged[40] = static_cast<char>(damaged[40] ^ 0x10);
    writeFile("empty.rec", "");
    writeFile("random.rec", "\x13\x9a\x44\xf0 some bytes that are no recording at all");
    writeFile("newer.rec", newer);
    writeFile("damaged.rec", damaged);
    const struct {
        const char* file;
        const char* problem;
    } cases[] = {
        {"empty.rec", "empty.rec: is empty"},
        {"random.rec", "random.rec: is not a Brimfrost recording"},
        {"newer.rec", "newer.rec: was recorded in format 2, newer than this Brimfrost reads (1)"},
        {"damaged.rec", "damaged.rec: damaged in frame "},
        {"missing.rec", "missing.rec: cannot be read"},
    };
    for (const auto& c : cases) {
        const RunResult result = run(std::string("--replay ") + c.file + " --summary");
        EXPECT_EQ(result.exitCode, 2) << c.file;
        EXPECT_EQ(result.out, "") << c.file;
        EXPECT_EQ(result.err.rfind(std::string("brimfrost-run: ") + c.problem, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    const RunResult mixed = run("--replay r.rec --dt 0.1");
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_NE(mixed.err.find("--dt cannot be used with --replay"), std::string::npos) << mixed.err;
}

TEST_F(RecordingRunTest, TheTimingLineCountsTheFramesPlayed)
{
    const RunResult result = run("--frames 140 --timing");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind("140 frames in ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find(" frames a second, "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("x real time\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace bf::test
