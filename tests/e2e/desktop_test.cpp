// The desktop program on a machine without a display: one clear line, a non-zero exit.
#include "run_support.h"

#include <cstdlib>
#include <string>

namespace bf::test {
namespace {

TEST_F(RunnerTest, WithoutADisplayTheDesktopProgramSaysSoInOneLine)
{
#ifndef BRIMFROST_DESKTOP_PROGRAM
    GTEST_SKIP() << "the desktop program is not built";
#else
    const std::string program = BRIMFROST_DESKTOP_PROGRAM;
    const std::string command = "cd '" + path("").string() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "
        "timeout 20 '" +
        program + "' > stdout.txt 2> stderr.txt < /dev/null";
    const int status = std::system(command.c_str());
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitCode == 124)
        GTEST_SKIP() << "this machine has a console display the program could open";
    EXPECT_NE(exitCode, 0);
    // Sound libraries may add lines of their own; the program's line is the last one.
    const std::string err = readFile("stderr.txt");
    const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_EQ(last.rfind("brimfrost: ", 0), 0u) << err;
    EXPECT_NE(last.find("no display"), std::string::npos) << err;
    EXPECT_NE(last.find("brimfrost-run"), std::string::npos) << err;
#endif
}

}  // namespace
}  // namespace bf::test
