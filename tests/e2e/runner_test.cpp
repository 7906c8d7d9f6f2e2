// brimfrost-run as a program: its options, its outputs and its errors.
#include "run_support.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace bf::test {
namespace {

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> pngSize(const std::string& png)
{
    auto word = [&](std::size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
            uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0)
        return {0, 0};
    return {word(16), word(20)};
}

TEST_F(RunnerTest, SeventyOneFramesGiveTheStartStateAndOneSecondsCount)
{
    const RunResult result = run("--frames 71 --summary --state 1:a.json --state 71:b.json --shot 1:a.png");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const auto summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["frames"], 71);
    EXPECT_EQ(summary["outcome"], "running");
    EXPECT_TRUE(summary["message"].is_null());
    EXPECT_TRUE(summary.contains("kills") && summary.contains("health") && summary.contains("tones"));

    const auto a = readJson("a.json");
    EXPECT_EQ(a["frame"], 1);
    EXPECT_EQ(a["playerX"], 17.5);
    EXPECT_EQ(a["playerY"], 27.5);
    EXPECT_EQ(a["playerAngle"], 1190.0);
    EXPECT_EQ(a["health"], 100);
    for (int e = 0; e < 20; ++e)
        EXPECT_EQ(a["Enemy"][e]["health"], e == 8 ? 1200 : 100) << e;
    EXPECT_EQ(a["viewAngle"], 1350);
    EXPECT_EQ(a["viewX"], 17.5);
    EXPECT_EQ(a["viewY"], 27.5);
    EXPECT_EQ(a["frameTime"], 0.0);
    EXPECT_EQ(a["framesPerSecond"], 1);
    EXPECT_EQ(a["weaponName"], " plasma gun");
    EXPECT_EQ(a["ammo"], nlohmann::json({35, 300}));
    EXPECT_EQ(a["weapon"], 0);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(a["HealthPack"][p]["present"], 1);
    EXPECT_EQ(a["HealthPack"][0]["x"], 16.0);
    EXPECT_EQ(a["HealthPack"][1]["y"], 21.5);
    EXPECT_EQ(a["HealthPack"][2]["x"], 56.0);
    EXPECT_EQ(a["Enemy"].size(), 20u);
    EXPECT_EQ(a["DrawList"]["order"].size(), 53u);
    EXPECT_EQ(a["screenText"].size(), 25u);
    EXPECT_EQ(a["screenText"][0].get<std::string>().size(), 40u);

    EXPECT_EQ(readJson("b.json")["framesPerSecond"], 70);
    EXPECT_EQ(pngSize(readFile("a.png")), std::make_pair(320u, 200u));
}

TEST_F(RunnerTest, TheStateFileHoldsTheStartValuesBeforeAnyFrameMovesThem)
{
    // Frame 1 is drawn from the start values; the player's own fields are read back through the
    // frame's copies, the rest directly.
    ASSERT_EQ(run("--state 1:s.json --clock 50000").exitCode, 0);
    const auto s = readJson("s.json");
    EXPECT_EQ(s["health"], 100);
    EXPECT_EQ(s["ACCELERATION"], 49.0);
    EXPECT_EQ(s["MAP_COLUMNS"], 60);
    EXPECT_EQ(s["FigureColours"], nlohmann::json({0, 6, 2, 1, 0, 4}));
    EXPECT_EQ(s["CopyRoutine"].size(), 28u);
    EXPECT_EQ(s["HandlerStore"].size(), 258u);
    EXPECT_EQ(s["WorldMap"].size(), 60u);
    EXPECT_EQ(s["WorldMap"][0].size(), 30u);
    EXPECT_EQ(s["TextureBank"].size(), 8u);
}

TEST_F(RunnerTest, TheWorldIsTheSameOnEveryRunButTheEnemiesAreNot)
{
    // After frame 2, whose count is odd, the live map in texture 4 carries no markers.
    ASSERT_EQ(run("--frames 2 --clock 36000 --state 2:a.json").exitCode, 0);
    ASSERT_EQ(run("--frames 2 --clock 61234.5 --state 2:b.json").exitCode, 0);
    const auto a = readJson("a.json");
    const auto b = readJson("b.json");
    for (const char* table : {"TextureBank", "FloorMap", "CeilingMap", "WorldMap"})
        EXPECT_EQ(a[table], b[table]) << table;
    EXPECT_NE(a["Enemy"], b["Enemy"]);
}

TEST_F(RunnerTest, StateAtTheEndOfARunThatStopsAtItsFrameLimit)
{
    ASSERT_EQ(run("--frames 3 --state end:e.json --shot end:e.png").exitCode, 0);
    EXPECT_EQ(readJson("e.json")["frame"], 3);
    EXPECT_EQ(pngSize(readFile("e.png")), std::make_pair(320u, 200u));
}

TEST_F(RunnerTest, RealsReadBackAsTheSameFloat)
{
    ASSERT_EQ(run("--frames 2 --state 2:s.json").exitCode, 0);
    const auto s = readJson("s.json");
    const double cosine = s["CosineTable"][1].get<double>();
    EXPECT_EQ(double(float(cosine)), cosine);
    const double sine = s["SineTable"][0].get<double>();
    EXPECT_EQ(float(sine), 1e-7f);
}

TEST_F(RunnerTest, BadOptionsAndInputFilesStopTheRunBeforeTheGameStarts)
{
    writeFile("bad-byte.txt", "# walk\n1 48\n2 4G\n");
    writeFile("out-of-order.txt", "5 48\n3 C8\n");
    writeFile("no-bytes.txt", "1\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    for (const Case& c : {Case{"--frames x", "--frames"}, {"--frames 0", "--frames"}, {"--clock 90000", "--clock"},
             {"--dt 0", "--dt"}, {"--title-key shift", "--title-key"}, {"--bogus", "unknown option '--bogus'"},
             {"--shot a.png", "--shot"}, {"--state x:s.json", "--state"}, {"--frames", "--frames needs a value"},
             {"--input missing.txt", "missing.txt"}, {"--input bad-byte.txt", "bad-byte.txt:3:"},
             {"--input out-of-order.txt", "out-of-order.txt:2:"}, {"--input no-bytes.txt", "no-bytes.txt:1:"}}) {
        const RunResult result = run("--summary --shot 1:never.png " + c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << ": " << result.err;
        EXPECT_EQ(result.err.rfind("brimfrost-run: ", 0), 0u) << result.err;
        EXPECT_TRUE(result.out.empty()) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(path("never.png"))) << c.arguments;
    }
}

TEST_F(RunnerTest, InputBytesReachTheKeyTableJustBeforeTheirFrame)
{
    // Comments, lower-case hex, a prefix byte and two lines for one frame.
    writeFile("keys.txt", "# the grey Up key and Ctrl\n\n2 e0 48   # press\n2 1D\n4 E0 C8 9d\n");
    const RunResult result = run("--frames 4 --input keys.txt --state 1:a.json --state 2:b.json "
                                 "--state 3:c.json --state 4:d.json");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const struct {
        const char* file;
        int held;
    } frames[] = {{"a.json", 0}, {"b.json", 1}, {"c.json", 1}, {"d.json", 0}};
    for (const auto& f : frames) {
        const auto keys = readJson(f.file)["KeyTable"];
        EXPECT_EQ(keys[72], f.held) << f.file;
        EXPECT_EQ(keys[29], f.held) << f.file;
        EXPECT_EQ(keys[96], 0) << f.file;
    }
}

TEST_F(RunnerTest, EscEndsTheRunWithTheClosingMessage)
{
    writeFile("esc.txt", "3 01\n");
    const RunResult result = run("--frames 100 --input esc.txt --summary --state end:e.json");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["frames"], 3);
    EXPECT_EQ(summary["outcome"], "lost");
    EXPECT_EQ(summary["message"], "You die");
    const auto e = readJson("e.json");
    EXPECT_EQ(e["screenText"][1].get<std::string>().substr(0, 8), "You die ");
    EXPECT_EQ(e["handlerInstalled"], 0);
}

// The whole text screen as the title leaves it, kept in title.txt beside this file.
TEST_F(RunnerTest, TheTitleTextIsTheTextScreenTheTitleLeft)
{
    ASSERT_EQ(run("--title-text title.txt --title-key space --state 1:s.json").exitCode, 0);
    std::ifstream keptFile(std::filesystem::path(__FILE__).parent_path() / "title.txt", std::ios::binary);
    const std::string kept{std::istreambuf_iterator<char>(keptFile), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(readFile("title.txt"), kept);
    EXPECT_EQ(readJson("s.json")["soundOn"], 0);
}

// An error of the runner's, on standard error: one line of nothing but printable ASCII, and
// nothing after it.
void expectOneCleanLine(const RunResult& result, std::size_t longest = 200)
{
    const std::size_t end = result.err.find('\n');
    ASSERT_NE(end, std::string::npos) << result.err.substr(0, 200);
    const std::string line = result.err.substr(0, end);
    EXPECT_LE(line.size(), longest) << line.substr(0, 200);
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        << line.substr(0, 200);
    const std::string rest = result.err.substr(end + 1);
    EXPECT_TRUE(rest.empty()) << rest.substr(0, 200);
}

TEST_F(RunnerTest, StepsOfTheClockForWhichSomeWaitWouldNeverEndAreRefused)
{
    // Beyond the least step the end's waits would take hours (at 1e-300 for ever), and from
    // 127/128 s on the cheat key's last mark before midnight can be jumped; a day never moves.
    // A number is written with no blank before or after it.
    for (const char* dt : {"86400", "1e-300", "9.9e-8", "0.995", "1", "0", "-1", "nan", "inf", " 0.02", "0.02 "}) {
        const RunResult result = run(std::string("--frames 1 --summary --dt '").append(dt).append("'"));
        EXPECT_EQ(result.exitCode, 2) << dt;
        const std::string message =
            std::string("brimfrost-run: --dt needs seconds from 1e-7 to 0.99, not '").append(dt).append("'\n");
        EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
        EXPECT_TRUE(result.out.empty()) << dt;
    }
}

TEST_F(RunnerTest, TheEndsWaitsEndAtTheLeastAndTheGreatestStep)
{
    // Esc before frame 2: the end sequence's half second and second of readings, at 15 million
    // passes of the wait at the least step or a few at the greatest, in the day and across midnight.
    writeFile("esc.txt", "2 01\n");
    for (const char* options :
        {"--dt 1e-7", "--dt 0.0000001 --clock 86399.5", "--dt 0.99", "--dt 0.99 --clock 86399"}) {
        const RunResult result = run(std::string("--frames 10 --input esc.txt --summary ").append(options));
        ASSERT_EQ(result.exitCode, 0) << options << ": " << result.err;
        const auto summary = nlohmann::json::parse(result.out);
        EXPECT_EQ(summary["frames"], 2) << options;
        EXPECT_EQ(summary["outcome"], "lost") << options;
    }
}

TEST_F(RunnerTest, KeyScriptsThatAreNoFileOrTooLargeAreRefusedInOneLine)
{
    // A file of 64 MiB and a byte, with nothing written in it: its size alone refuses it.
    std::ofstream(path("large.txt"));
    std::filesystem::resize_file(path("large.txt"), (std::uintmax_t{64} << 20) + 1);
    struct Case {
        const char* file;
        const char* message;
    };
    for (const Case& c :
        {Case{"/dev/zero", "/dev/zero: is not a regular file"}, {"/dev/null", "/dev/null: is not a regular file"},
            {".", ".: is a folder, not a file"}, {"large.txt", "large.txt: is larger than 64 MiB"}}) {
        const RunResult result = run(std::string("--summary --input ").append(c.file));
        EXPECT_EQ(result.exitCode, 2) << c.file;
        EXPECT_EQ(result.err, std::string("brimfrost-run: ").append(c.message).append("\n"));
        EXPECT_TRUE(result.out.empty()) << c.file;
    }
}

TEST_F(RunnerTest, AKeyScriptTakesMemoryInProportionToItsSize)
{
    // 16 MiB of lines of a byte, all for frame 1 or each for a frame of its own: the runner's
    // largest resident size stays under eight times the file's, the sanitizers' own bookkeeping
    // included (a script read as an entry a line took some fourteen to twenty-five times).
    constexpr std::size_t SIZE = std::size_t{16} << 20;
    for (const bool frameALine : {false, true}) {
        std::string script;
        script.reserve(SIZE);
        for (int frame = 1;; frame += frameALine ? 1 : 0) {
            const std::string line = std::to_string(frame).append(" 48\n");
            if (script.size() + line.size() > SIZE)
                break;
            script += line;
        }
        writeFile("long.txt", script);
        const RunResult result = run("--frames 2 --input long.txt --state 1:s.json");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(readJson("s.json")["KeyTable"][0x48], 1);
        rusage usage{};
        ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
        EXPECT_LT(static_cast<std::size_t>(usage.ru_maxrss) * 1024, 8 * SIZE) << "a frame a line: " << frameALine;
    }
}

TEST_F(RunnerTest, ErrorLinesShowInputEscapedAndCutShort)
{
    // A word of a megabyte, the escape sequence that sets a terminal's title, a frame number past
    // 32 bits: each error names what is wrong in one short line of printable text.
    std::string longWord(1 << 20, 'G');
    writeFile("long-word.txt", std::string("1 48\n2 ").append(longWord).append("\n"));
    writeFile("terminal.txt", "1 48 \x1b]0;owned\x07\n");
    writeFile("large-frame.txt", "9223372036854775807 01\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--input long-word.txt",
            std::string("long-word.txt:2: '").append(60, 'G').append("...' is not a byte in hexadecimal (00 to FF)")},
        {"--input terminal.txt", "terminal.txt:1: '\\x1B]0;owned\\x07' is not a byte in hexadecimal (00 to FF)"},
        {"--input large-frame.txt",
            "large-frame.txt:1: frame number '9223372036854775807' must be a whole number from 1 to 2147483647"},
        {"--frames 9223372036854775807",
            "--frames needs a whole number from 1 to 2147483647, not '9223372036854775807'"},
        {"--title-key '\x1b]0;owned\x07'", "--title-key needs enter, space or one character, not '\\x1B]0;owned\\x07'"},
        {"'--\x1b[2J'", "unknown option '--\\x1B[2J' (--help lists the options)"},
        {std::string("--clock ").append(1000, '9'),
            std::string("--clock needs seconds since midnight (0 to under 86400), not '")
                .append(60, '9')
                .append("...'")},
    };
    for (const Case& c : cases) {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        ASSERT_NO_FATAL_FAILURE(expectOneCleanLine(result));
        EXPECT_EQ(result.err.rfind(std::string("brimfrost-run: ").append(c.message).append("\n"), 0), 0u)
            << result.err.substr(0, 300);
    }
}

struct AnsweredCommandLine {
    const char* arguments;
    int exitCode;
    std::string out;
    std::string err;
    const char* written;  // the file the run leaves, or null for none
};

// --version answers alone; an unknown option is one line that says where the options are listed;
// a screenshot goes only to a name ending in .png, or to a device or pipe that is there.
TEST_F(RunnerTest, VersionUnknownOptionsAndShotNamesAnswerInOneLine)
{
    const std::string shotName = "brimfrost-run: --shot needs a FILE ending in .png, not ";
    const AnsweredCommandLine cases[] = {
        {"--version", 0, std::string("brimfrost-run ").append(BRIMFROST_VERSION).append("\n"), "", nullptr},
        {"--bogus", 2, "", "brimfrost-run: unknown option '--bogus' (--help lists the options)\n", nullptr},
        {"--shot end:x.txt", 2, "", std::string(shotName).append("'x.txt'\n"), nullptr},
        {"--shot 1:png", 2, "", std::string(shotName).append("'png'\n"), nullptr},
        {"--shot 1:.png/x", 2, "", std::string(shotName).append("'.png/x'\n"), nullptr},
        {"--shot end:x.PNG", 0, "", "", "x.PNG"},
        {"--shot end:/dev/null", 0, "", "", nullptr},
    };
    for (const AnsweredCommandLine& c : cases) {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(result.out, c.out) << c.arguments;
        EXPECT_EQ(result.err, c.err) << c.arguments;
        EXPECT_EQ(names(), c.written ? std::set<std::string>{c.written} : std::set<std::string>{}) << c.arguments;
        std::filesystem::remove_all(path("x.PNG"));
    }
}

}  // namespace
}  // namespace bf::test
