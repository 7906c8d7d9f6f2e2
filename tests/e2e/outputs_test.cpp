// The files and lines the programs write, when they cannot be written: a full device, a disk
// that fills part-way, standard output that takes nothing; and outputs of frames never reached.
#include "run_support.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace bf::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* FULL = ": cannot be written: No space left on device\n";

class OutputsTest : public RunnerTest {
protected:
    // Runs a program beside the tests in the scratch folder: `before` is shell words ahead of it
    // (limits), `out` where its standard output goes.
    RunResult runProgram(const char* name, const std::string& arguments, const std::string& out = "stdout.txt",
        const std::string& before = "") const
    {
        const std::string command = "cd '" + path("").string() + "' && " + before + "'" + programBeside(name) + "' " +
            arguments + " > " + out + " 2> stderr.txt < /dev/null";
        const int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = readFile("stderr.txt");
        return result;
    }

    static bool isFullDevice(const std::string& file)
    {
        struct stat status { };
        return ::stat(file.c_str(), &status) == 0 && S_ISCHR(status.st_mode) && ::major(status.st_rdev) == 1 &&
            ::minor(status.st_rdev) == 7;
    }

    // The full devices the test may aim at, as the program names them: one of its own where it
    // may make one, and the system's where the program could not remove it (as root it could, as libpng's file writer
    // did, and a faulty build would leave the system without it).
    std::vector<std::string> fullDevices() const
    {
        std::vector<std::string> devices;
        if (::mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
            devices.push_back("full");
        if (::access("/dev", W_OK) != 0)
            devices.push_back("/dev/full");
        return devices;
    }
};

// Each output aimed at a full device: one line, exit status 1, and the device still there
// (libpng's own file writer removed it, and the title text's write was tested before it was
// flushed).
TEST_F(OutputsTest, AnOutputToAFullDeviceFailsAndLeavesTheDevice)
{
    const std::vector<std::string> devices = fullDevices();
    ASSERT_FALSE(devices.empty());
    for (const std::string& device : devices) {
        const auto left = device == "full" ? std::set<std::string>{device} : std::set<std::string>{};
        for (const char* option : {"--shot 1:", "--state 1:", "--state end:", "--title-text "}) {
            const std::string arguments = option + device;
            const RunResult result = runProgram("brimfrost-run", arguments);
            EXPECT_EQ(result.exitCode, 1) << arguments;
            EXPECT_EQ(result.err, "brimfrost-run: " + device + FULL) << arguments;
            EXPECT_TRUE(isFullDevice(path(device).string())) << arguments;
            EXPECT_EQ(names(), left) << arguments;
        }
    }
}

TEST_F(OutputsTest, AStandardOutputThatTakesNothingFailsTheRun)
{
    for (const char* arguments : {"--frames 10 --summary", "--frames 10 --timing", "--help"}) {
        EXPECT_EQ(runProgram("brimfrost-run", arguments, "/dev/null").exitCode, 0) << arguments;
        const RunResult result = runProgram("brimfrost-run", arguments, "/dev/full");
        EXPECT_EQ(result.exitCode, 1) << arguments;
        EXPECT_EQ(result.err, std::string("brimfrost-run: standard output").append(FULL)) << arguments;
    }
}

// A disk that fills part-way through a file (a file size limit, its signal ignored, stands in for
// it): the file there before is whole, as it was, and nothing is left beside it.
TEST_F(OutputsTest, ADiskThatFillsPartWayLeavesTheOldFileWhole)
{
    // 512 bytes: less than any of the three files.
    const std::string limit = "ulimit -f 1 && trap '' XFSZ && ";
    struct Case {
        const char* file;
        const char* option;
    };
    for (const Case& c : {Case{"s.json", "--state 1:"}, Case{"s.png", "--shot 1:"}, Case{"s.txt", "--title-text "}}) {
        writeFile(c.file, "the old file\n");
        const RunResult result = runProgram("brimfrost-run", std::string(c.option).append(c.file), "stdout.txt", limit);
        EXPECT_EQ(result.exitCode, 1) << c.file;
        EXPECT_EQ(
            result.err, std::string("brimfrost-run: ").append(c.file).append(": cannot be written: File too large\n"));
        EXPECT_EQ(readFile(c.file), "the old file\n");
        EXPECT_EQ(names(), std::set<std::string>{c.file});
        fs::remove(path(c.file));
    }
}

TEST_F(OutputsTest, AnOutputOfAFrameNeverReachedIsReportedAtExit)
{
    const RunResult result = runProgram(
        "brimfrost-run", "--frames 60 --shot 900:late.png --state 61:late.json --shot 60:last.png --summary");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
        "brimfrost-run: --shot 900:late.png: the run ended after frame 60; not written\n"
        "brimfrost-run: --state 61:late.json: the run ended after frame 60; not written\n");
    EXPECT_EQ(names(), std::set<std::string>{"last.png"});
}

// The icon at every size the package installs, each pixel the texel it falls on; a size outside
// 16 to 1024 is refused.
TEST_F(OutputsTest, TheIconIsDrawnAtEverySizeThePackageInstalls)
{
    if (!fs::exists(programBeside("brimfrost-icon")))
        GTEST_SKIP() << "the desktop programs are not built";
    const auto header = [](const std::string& png, std::size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
            uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    for (const int size : {32, 48, 64, 128, 256}) {
        const std::string file = "icon" + std::to_string(size) + ".png";
        ASSERT_EQ(runProgram("brimfrost-icon", file + " " + std::to_string(size)).exitCode, 0) << size;
        const std::string png = readFile(file);
        ASSERT_GE(png.size(), 24u) << size;
        EXPECT_EQ(png.substr(1, 3), "PNG") << size;
        EXPECT_EQ(header(png, 16), uint32_t(size)) << size;
        EXPECT_EQ(header(png, 20), uint32_t(size)) << size;
    }
    for (const char* size : {"15", "1025", "x"}) {
        const RunResult result = runProgram("brimfrost-icon", std::string("no.png ").append(size));
        EXPECT_EQ(result.exitCode, 2) << size;
        EXPECT_EQ(result.err, "usage: brimfrost-icon FILE.png SIZE (16 to 1024)\n") << size;
        EXPECT_FALSE(fs::exists(path("no.png"))) << size;
    }
}

// The desktop's programs where the build made them: the icon through the same writer, and the
// window program's standard output checked as the runner's is.
TEST_F(OutputsTest, TheIconAndTheDesktopProgramFailAsTheRunnerDoes)
{
    if (!fs::exists(programBeside("brimfrost-icon")) || !fs::exists(programBeside("brimfrost")))
        GTEST_SKIP() << "the desktop programs are not built";
    EXPECT_EQ(runProgram("brimfrost-icon", "icon.png 64").exitCode, 0);
    EXPECT_EQ(readFile("icon.png").substr(1, 3), "PNG");
    for (const std::string& device : fullDevices()) {
        const RunResult result = runProgram("brimfrost-icon", device + " 256");
        EXPECT_EQ(result.exitCode, 1) << device;
        EXPECT_EQ(result.err, "brimfrost-icon: " + device + FULL);
        EXPECT_TRUE(isFullDevice(path(device).string())) << device;
    }
    const RunResult result = runProgram("brimfrost", "--version", "/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, std::string("brimfrost: standard output").append(FULL));
}

}  // namespace
}  // namespace bf::test
