// The desktop game's settings file, run as a player runs the game: made with its comments on the
// first run, read, gone over by the command line, its bad lines reported with file and line, the
// window's size and fullscreen written back at the end, and W A S D as the arrows. Every run has
// its home and config folders in the scratch folder.
#include "desktop_session.h"

#include "host/replay/recording.h"

#include <filesystem>

namespace bf::test {
namespace {

const std::string SETTINGS = "config/brimfrost/brimfrost.conf";

// Without a display: --print-config and --config need no window.
class DesktopSettingsTest : public RunnerTest {
protected:
    // The game in the scratch folder, which is its home; configHome as XDG_CONFIG_HOME is given.
    RunResult game(
        const std::string& arguments, const std::string& configHome = "XDG_CONFIG_HOME=\"$PWD/config\"") const
    {
        const std::string command = "cd '" + path("").string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
            configHome + " HOME=\"$PWD\" '" + programBeside("brimfrost") + "' " + arguments +
            " > stdout.txt 2> stderr.txt < /dev/null";
        const int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile("stdout.txt");
        result.err = readFile("stderr.txt");
        return result;
    }

    void writeSettings(const std::string& text) const
    {
        std::filesystem::create_directories(path(SETTINGS).parent_path());
        writeFile(SETTINGS, text);
    }
};

bool hasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(DesktopSettingsTest, PrintConfigShowsTheFileWithTheCommandLineOverIt)
{
    writeSettings("scale = 2\nscaling = nearest\nwindow-size = 800x600\nvolume = 40\ncolour = red\n"
                  "key.fire = Space\n");
    const RunResult printed = game("--scaling integer --print-config");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.err, "brimfrost: " + path(SETTINGS).string() + ":5: no setting 'colour'\n");
    for (const char* line :
        {"scaling = integer", "scale = 2", "window-size = 800x600", "volume = 40", "key.fire = Space", "key.up = W"})
        EXPECT_TRUE(hasLine(printed.out, line)) << line << " in\n" << printed.out;

    // --scale goes over the size the window was left at, too.
    const RunResult scaled = game("--scale 4 --fullscreen --no-pause --print-config");
    for (const char* line : {"scale = 4", "window-size =", "fullscreen = yes", "pause-in-background = no"})
        EXPECT_TRUE(hasLine(scaled.out, line)) << line << " in\n" << scaled.out;

    // What it prints is a settings file, which --config reads to the same settings.
    writeFile("saved.conf", printed.out);
    const RunResult again = game("--config saved.conf --print-config");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, printed.out);
    EXPECT_EQ(readFile(SETTINGS).find("scaling = integer"), std::string::npos) << "printing changed the file";
}

struct ConfigHomeCase {
    const char* name;
    const char* configHome;  // XDG_CONFIG_HOME as the environment gives it
    const char* scale;       // the scale line of the file read: config's 2 or .config's 4
};

// XDG_CONFIG_HOME where it is an absolute path, else the home folder's .config.
TEST_F(DesktopSettingsTest, TheSettingsFileIsInTheConfigFolderOfXdg)
{
    for (const auto& [folder, scale] : {std::pair{"config", 2}, std::pair{".config", 4}}) {
        std::filesystem::create_directories(path(folder) / "brimfrost");
        writeFile(std::string(folder) + "/brimfrost/brimfrost.conf", "scale = " + std::to_string(scale) + "\n");
    }
    const ConfigHomeCase cases[] = {
        {"absolute", "XDG_CONFIG_HOME=\"$PWD/config\"", "scale = 2"},
        {"unset", "-u XDG_CONFIG_HOME", "scale = 4"},
        {"empty", "XDG_CONFIG_HOME=", "scale = 4"},
        {"relative", "XDG_CONFIG_HOME=config", "scale = 4"},
    };
    for (const ConfigHomeCase& c : cases) {
        const RunResult printed = game("--print-config", c.configHome);
        EXPECT_EQ(printed.err, "") << c.name;
        EXPECT_TRUE(hasLine(printed.out, c.scale)) << c.name;
    }
}

TEST_F(DesktopSettingsTest, ASettingsFileNamedMustBeThere)
{
    const RunResult missing = game("--config none.conf");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("brimfrost: none.conf: ", 0), 0u) << missing.err;
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;
    EXPECT_EQ(names(), std::set<std::string>{}) << "a file was made";
    // Printing the defaults makes no file either.
    EXPECT_EQ(game("--print-config").exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(path(SETTINGS)));
}

// The first run makes the file with its folders under the home folder, but never the home
// folder itself: a HOME that is not there (a system user's /nonexistent) stays not there.
TEST_F(DesktopSettingsTest, TheFirstRunMakesTheFileInAHomeFolderThatIsThere)
{
    for (const char* home : {"nobody", ""}) {
        const std::string command = "cd '" + path("").string() +
            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME=\"$PWD/" + home + "\" '" +
            programBeside("brimfrost") + "' > stdout.txt 2> stderr.txt < /dev/null";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << home << ": without a display";
    }
    EXPECT_FALSE(std::filesystem::exists(path("nobody")));
    EXPECT_TRUE(std::filesystem::exists(path(".config/brimfrost/brimfrost.conf")));
}

class DesktopSettingsWindowTest : public DesktopSession {
protected:
    void writeSettings(const std::string& text) const
    {
        std::filesystem::create_directories(path(SETTINGS).parent_path());
        writeFile(SETTINGS, text);
    }

    std::vector<uint8_t> keyBytesOf(const std::string& name) const
    {
        Recording recording;
        std::string problem;
        EXPECT_TRUE(readRecording(path(name).string(), recording, problem)) << problem;
        return recording.keyBytes;
    }
};

// The file's scale and volume are taken, and a bad line reported; F9 and F10 move the volume,
// shown in the title bar, and do not start the game. The second run's --scale goes over the file.
TEST_F(DesktopSettingsWindowTest, TheFileIsReadAndTheCommandLineGoesOverIt)
{
    writeSettings("# my own\nscale = 2\nvolume = 40\nscaling = blurry\n");
    startGame({"--state", "1:first.json"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    const WindowGeometry g = geometry();
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    press("F10");
    EXPECT_EQ(windowName(), "Brimfrost - volume 50");
    press("F9");
    press("F9");
    EXPECT_EQ(windowName(), "Brimfrost - volume 30");
    pause(300);
    EXPECT_FALSE(exists("first.json")) << "a volume key started the game";
    press("Return");
    ASSERT_TRUE(waitForFile("first.json", 10)) << readFile("game-err.txt");
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
    EXPECT_EQ(readFile("game-err.txt"),
        "brimfrost: " + path(SETTINGS).string() +
            ":4: scaling needs sharp, integer or nearest, not 'blurry'; the default holds\n");
    // The player's lines stay, the window's are added.
    EXPECT_EQ(readFile(SETTINGS),
        "# my own\nscale = 2\nvolume = 40\nscaling = blurry\nfullscreen = no\nwindow-size = 640x480\n");

    startGame({"--scale", "3"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    EXPECT_EQ(geometry().width, 960);
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
}

// The first run makes the file with its comments; the size the player dragged the window to and
// fullscreen are there at the end, and the next run starts that way.
TEST_F(DesktopSettingsWindowTest, SizeAndFullscreenAreRememberedAcrossTwoRuns)
{
    startGame({"--scale", "2"});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    ASSERT_TRUE(exists(SETTINGS));
    EXPECT_EQ(readFile(SETTINGS).rfind("# Brimfrost's settings", 0), 0u) << readFile(SETTINGS);
    resize(800, 600);
    EXPECT_EQ(geometryBecoming(800, 600).width, 800);
    press("F11");
    EXPECT_EQ(geometryBecoming(SCREEN_WIDTH, SCREEN_HEIGHT).width, SCREEN_WIDTH);
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
    std::string settings = readFile(SETTINGS);
    EXPECT_TRUE(settings.find("\nfullscreen = yes\n") != std::string::npos) << settings;
    EXPECT_TRUE(settings.find("\nwindow-size = 800x600\n") != std::string::npos) << settings;
    EXPECT_TRUE(settings.find("\n# The window's size, WIDTHxHEIGHT") != std::string::npos) << "comments kept";

    startGame({});
    ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
    const WindowGeometry full = geometryBecoming(SCREEN_WIDTH, SCREEN_HEIGHT);
    EXPECT_EQ(full.width, SCREEN_WIDTH);
    EXPECT_EQ(full.height, SCREEN_HEIGHT);
    press("F11");
    const WindowGeometry windowed = geometryBecoming(800, 600);
    EXPECT_EQ(windowed.width, 800);
    EXPECT_EQ(windowed.height, 600);
    ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
    settings = readFile(SETTINGS);
    EXPECT_TRUE(settings.find("\nfullscreen = no\n") != std::string::npos) << settings;
    EXPECT_EQ(readFile("game-err.txt"), "");
}

// W is the Up arrow to the game: a game walked with W takes exactly the bytes of one walked
// with Up, so the two recordings hold the same keys, and the W game's recording replays to the
// state the window ended in, having walked the way the Up game did.
TEST_F(DesktopSettingsWindowTest, WDrivesTheGameAsUpDoes)
{
    for (const std::string key : {"w", "Up"}) {
        startGame({"--record", key + ".rec", "--state", "end:" + key + ".json"});
        ASSERT_FALSE(waitForWindow().empty()) << readFile("game-err.txt");
        press("Return");
        pause(300);
        // Shorter than the keyboard's repeat delay, so that neither run has repeats.
        press(key, 400);
        pause(200);
        ASSERT_EQ(closeGame(), 0) << readFile("game-err.txt");
    }
    const std::vector<uint8_t> byW = keyBytesOf("w.rec");
    EXPECT_EQ(byW, keyBytesOf("Up.rec"));
    EXPECT_EQ(byW, (std::vector<uint8_t>{0x1C, 0x9C, 0xE0, 0x48, 0xE0, 0xC8}));

    const RunResult replay = run("--replay w.rec --state end:replayed.json");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const nlohmann::json w = readJson("w.json");
    EXPECT_EQ(readJson("replayed.json"), w);
    const nlohmann::json up = readJson("Up.json");
    const RunResult still = run("--frames 1 --state 1:start.json");
    ASSERT_EQ(still.exitCode, 0) << still.err;
    const nlohmann::json first = readJson("start.json");
    const double wx = w["playerX"].get<double>() - first["playerX"].get<double>();
    const double wy = w["playerY"].get<double>() - first["playerY"].get<double>();
    const double ux = up["playerX"].get<double>() - first["playerX"].get<double>();
    const double uy = up["playerY"].get<double>() - first["playerY"].get<double>();
    EXPECT_GT(wx * ux + wy * uy, 0.0) << "W walked another way than Up";
    EXPECT_EQ(w["viewAngle"], up["viewAngle"]);
}

}  // namespace
}  // namespace bf::test
