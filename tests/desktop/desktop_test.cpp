// The desktop program without a window: its command line, and on a machine without a display one
// clear line and a non-zero exit.
#include "e2e/run_support.h"

#include <cstdlib>
#include <string>

namespace bf::test {
namespace {

TEST_F(RunnerTest, WithoutADisplayTheDesktopProgramSaysSoInOneLine)
{
    const std::string program = programBeside("brimfrost");
    const std::string command = "cd '" + path("").string() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u XDG_CONFIG_HOME HOME=\"$PWD\" "
        "timeout 20 '" +
        program + "' > stdout.txt 2> stderr.txt < /dev/null";
    const int status = std::system(command.c_str());
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitCode == 124)
        GTEST_SKIP() << "this machine has a console display the program could open";
    EXPECT_NE(exitCode, 0);
    const std::string err = readFile("stderr.txt");
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line only: " << err;
    EXPECT_EQ(err.rfind("brimfrost: ", 0), 0u) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("brimfrost-run"), std::string::npos) << err;
}

struct DesktopCommandLine {
    const char* arguments;
    int exitCode;
    const char* out;  // what standard output starts with
    const char* err;  // what standard error starts with
};

// --help and --version answer without opening a window; a bad option or value is one line and
// status 2, before any window opens, as the runner does; so is a file to be written that cannot
// be, with status 1.
TEST_F(RunnerTest, TheDesktopProgramsCommandLine)
{
    const DesktopCommandLine cases[] = {
        {"--help", 0, "Usage: brimfrost [options]\n", ""},
        {"-h", 0, "Usage: brimfrost [options]\n", ""},
        {"--version", 0, "brimfrost ", ""},
        {"--frames 10", 2, "", "brimfrost: unknown option '--frames' (--help lists the options)\n"},
        {"--shot end:x.txt", 2, "", "brimfrost: --shot needs a FILE ending in .png, not 'x.txt'\n"},
        {"--route r.txt", 2, "", "brimfrost: --route needs a FILE ending in .png, not 'r.txt'\n"},
        {"--scaling blurry", 2, "", "brimfrost: --scaling needs sharp, integer or nearest, not 'blurry'\n"},
        {"--scale 0", 2, "", "brimfrost: --scale needs a whole number from 1 to 16, not '0'\n"},
        {"--scale", 2, "", "brimfrost: --scale needs a value\n"},
        {"--state 5", 2, "", "brimfrost: --state needs N:FILE or end:FILE, not '5'\n"},
        // A file that cannot be made is found before the window opens (there is no display here).
        {"--record /nonexistent/r.rec", 1, "",
            "brimfrost: /nonexistent/r.rec: cannot be written: No such file or directory\n"},
        {"--shot end:/nonexistent/x.png", 1, "",
            "brimfrost: /nonexistent/x.png: cannot be written: No such file or directory\n"},
        {"--state 5:/nonexistent/x.json", 1, "",
            "brimfrost: /nonexistent/x.json: cannot be written: No such file or directory\n"},
        {"--route /nonexistent/r.png", 1, "",
            "brimfrost: /nonexistent/r.png: cannot be written: No such file or directory\n"},
        {"--state end:. --record r.rec", 1, "", "brimfrost: .: cannot be written: Is a directory\n"},
        // A recording that cannot be played is refused before a window opens.
        {"--replay none.rec", 2, "", "brimfrost: none.rec: cannot be read: No such file or directory\n"},
        {"--replay stdout.txt", 2, "", "brimfrost: stdout.txt: is empty\n"},
    };
    for (const DesktopCommandLine& c : cases) {
        const std::string command = "cd '" + path("").string() +
            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME=\"$PWD\" '" + programBeside("brimfrost") +
            "' " + c.arguments + " > stdout.txt 2> stderr.txt < /dev/null";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << c.arguments;
        EXPECT_EQ(readFile("stdout.txt").rfind(c.out, 0), 0u) << c.arguments << ": " << readFile("stdout.txt");
        EXPECT_EQ(readFile("stderr.txt").rfind(c.err, 0), 0u) << c.arguments << ": " << readFile("stderr.txt");
        if (c.exitCode == 2) {
            EXPECT_EQ(readFile("stdout.txt"), "") << c.arguments;
            const std::string err = readFile("stderr.txt");
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line only: " << c.arguments << ": " << err;
        }
    }
}

}  // namespace
}  // namespace bf::test
