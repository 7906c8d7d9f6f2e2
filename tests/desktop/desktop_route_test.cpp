// brimfrost --route in the window: the picture of a game played with real keys is the picture
// brimfrost-run draws from its recording.
#include "desktop_session.h"

namespace bf::test {
namespace {

using DesktopRouteTest = DesktopSession;

TEST_F(DesktopRouteTest, TheWindowsRouteIsTheReplaysRoute)
{
    startGame({"--record", "r.rec", "--route", "a.png"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    press("Return");
    press("Up", 600);
    press("Left", 300);
    press("Up", 400);
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");

    const RunResult replay = run("--replay r.rec --route b.png");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    const std::string route = readFile("a.png");
    ASSERT_EQ(route.substr(1, 3), "PNG") << readFile("game-err.txt");
    EXPECT_EQ(readFile("b.png"), route);
}

}  // namespace
}  // namespace bf::test
