// The settings file's parser, line by line: what each good line sets, and for each line it cannot
// take the one line that names the file and the line, with the setting left at its default and
// the rest of the file still read. Then the window written back into a player's own file.
#include "settings.h"

#include "host/files/input_file.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace bf {
namespace {

using namespace std::literals;

// Splits only at '\n', so a carriage return stays at the end of its line. A final newline adds no
// empty last line, and an empty text gives no lines: "a\nb\n" and "a\nb" both give two.
std::vector<std::string> linesOfText(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, never parts of them. A plain search of the text would find "key.up ="
// inside "key.up = W", and the cases about emptied bindings could not tell the two apart.
bool hasLine(const std::string& text, const std::string& line)
{
    const std::vector<std::string> lines = linesOfText(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One run of the parser: the text to read, the complaint expected, and the lines that must and
// must not stand in the settings printed afterwards. An empty list checks nothing, so a case names
// only the lines that matter to it.
struct SettingsCase {
    const char* name;
    // A view and not a char pointer, because some cases carry a NUL inside the file. Those are
    // written with the sv suffix, which keeps the full length; a plain literal would be cut at its
    // first NUL.
    std::string_view file;
    const char* problem;               // the one line it gives, "" for none
    std::vector<const char*> inForce;  // lines of settingsText after reading it
    // Lines that must be gone, mostly defaults that the file replaced or took away. Without them a
    // binding added beside the default would pass for one that replaces it.
    std::vector<const char*> notInForce;
};

class SettingsLineTest : public ::testing::TestWithParam<SettingsCase> { };

TEST_P(SettingsLineTest, TakesOrReports)
{
    const SettingsCase& c = GetParam();
    // Reading starts from the defaults, so a refused line can be checked by the default still
    // being printed, such as "scale = 3" after "scale = 17".
    Settings settings = defaultSettings();
    std::vector<std::string> problems;
    readSettings(c.file, "home/b.conf", settings, problems);
    if (*c.problem == '\0') {
        // The message after << is evaluated only when the expectation fails, so front() is not
        // called on an empty vector.
        EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
        // Stops the case here unless there is exactly one problem, since the next line indexes the
        // first.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], c.problem);
    }
    // The result is judged through its printed form, where each key bound to an action has a line
    // of its own and an action with none prints as "key.up =".
    const std::string text = settingsText(settings);
    for (const char* line : c.inForce)
        EXPECT_TRUE(hasLine(text, line)) << line << " in\n" << text;
    for (const char* line : c.notInForce)
        EXPECT_FALSE(hasLine(text, line)) << line << " in\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsLineTest,
    ::testing::Values(SettingsCase{"EveryKeyTaken",
                          "scaling = integer\nscale = 5\nwindow-size = 800x600\nfullscreen = yes\n"
                          "pause-in-background = no\nvolume = 0\n",
                          "",
                          {"scaling = integer", "scale = 5", "window-size = 800x600", "fullscreen = yes",
                              "pause-in-background = no", "volume = 0"},
                          {}},
        SettingsCase{"BlanksCommentsAndWindowsLineEnds", "# mine\r\n\r\n  \tvolume\t=  40 \r\n   # scale = 9\n", "",
            {"volume = 40", "scale = 3"}, {}},
        SettingsCase{"UnknownKeyAndTheRestStillRead", "\n# c\ncolour = red\nscale = 2\n",
            "home/b.conf:3: no setting 'colour'", {"scale = 2"}, {}},
        SettingsCase{"NotAKeyValueLine", "fullscreen\nvolume = 5\n",
            "home/b.conf:1: not a setting, which is a 'key = value' line: 'fullscreen'", {"volume = 5"}, {}},
        SettingsCase{"ScaleOutOfRange", "scale = 17\n",
            "home/b.conf:1: scale needs a whole number from 1 to 16, not '17'; the default holds", {"scale = 3"}, {}},
        SettingsCase{"ScaleNotANumber", "scale = 2x\n",
            "home/b.conf:1: scale needs a whole number from 1 to 16, not '2x'; the default holds", {"scale = 3"}, {}},
        SettingsCase{"ScalingUnknown", "scaling = blurry\n",
            "home/b.conf:1: scaling needs sharp, integer or nearest, not 'blurry'; the default holds",
            {"scaling = sharp"}, {}},
        SettingsCase{"VolumeAboveAHundred", "volume = 101\n",
            "home/b.conf:1: volume needs a whole number from 0 to 100, not '101'; the default holds", {"volume = 100"},
            {}},
        SettingsCase{"YesOrNoOnly", "fullscreen = true\n",
            "home/b.conf:1: fullscreen needs yes or no, not 'true'; the default holds", {"fullscreen = no"}, {}},
        SettingsCase{"WindowSizeEmptyIsTheScales", "window-size =\n", "", {"window-size ="}, {}},
        SettingsCase{"WindowSizeTooSmall", "window-size = 200x100\n",
            "home/b.conf:1: window-size needs WIDTHxHEIGHT from 320x240 to 5120x3840, or nothing, not "
            "'200x100'; the default holds",
            {"window-size ="}, {}},
        SettingsCase{"SetTwiceKeepsTheFirst", "scale = 2\nscale = 4\n",
            "home/b.conf:2: scale is set already, on line 1; this line is left out", {"scale = 2"}, {}},
        SettingsCase{"AValueEscapedInTheLine", "scaling = \x1b[31mred\n",
            "home/b.conf:1: scaling needs sharp, integer or nearest, not '\\x1B[31mred'; the default holds",
            {"scaling = sharp"}, {}},
        SettingsCase{"WasdByDefault", "", "", {"key.up = W", "key.left = A", "key.down = S", "key.right = D"}, {}},
        SettingsCase{"ABindingReplacesTheDefault", "key.up = Keypad 8\n", "", {"key.up = Keypad 8"}, {"key.up = W"}},
        SettingsCase{"SeveralKeysToOne", "key.strafe = Q\nkey.strafe = left shift\n", "",
            {"key.strafe = Q", "key.strafe = Left Shift"}, {"key.strafe ="}},
        SettingsCase{"AnEmptyBindingBindsNone", "key.up =\n", "", {"key.up ="}, {"key.up = W"}},
        SettingsCase{
            "ABindingOverADefaultTakesTheKey", "key.fire = W\n", "", {"key.fire = W", "key.up ="}, {"key.up = W"}},
        SettingsCase{"AKeyBoundTwice", "key.fire = Space\nkey.cheat = Space\n",
            "home/b.conf:2: Space is bound to fire already, on line 1; this line is left out",
            {"key.fire = Space", "key.cheat ="}, {}},
        SettingsCase{"TheScreenshotKeyRefused", "key.fire = F12\n",
            "home/b.conf:1: key.fire: F12 is the screenshot key of the window's, not the game's", {"key.fire ="}, {}},
        SettingsCase{"TheVolumeKeyRefused", "key.fire = f9\n",
            "home/b.conf:1: key.fire: F9 is the volume down key of the window's, not the game's", {"key.fire ="}, {}},
        SettingsCase{"ThePauseKeyRefused", "key.fire = p\n",
            "home/b.conf:1: key.fire: P is the pause key of the window's, not the game's", {"key.fire ="}, {}},
        SettingsCase{"TheStartButtonRefused", "button.fire = start\n",
            "home/b.conf:1: button.fire: start is the pause button of the window's, not the game's",
            {"button.fire = a"}, {}},
        SettingsCase{"TheFullscreenKeyRefused", "key.strafe = F11\n",
            "home/b.conf:1: key.strafe: F11 is the fullscreen key of the window's, not the game's", {"key.strafe ="},
            {}},
        SettingsCase{"PauseRefused", "key.cheat = Pause\n",
            "home/b.conf:1: key.cheat: Pause is the pause key of the window's, not the game's", {"key.cheat ="}, {}},
        SettingsCase{"ABadBindingKeepsTheDefault", "key.up = Hyper\n",
            "home/b.conf:1: key.up: no key 'Hyper' (SDL's names: W, Left Shift, Keypad 8, ...)", {"key.up = W"}, {}},
        SettingsCase{"NoSuchGameKey", "key.jump = Space\n",
            "home/b.conf:1: no game key 'key.jump': the game's keys are up, down, left, right, strafe, fire, "
            "gun-1, gun-2, cheat, give-up",
            {}, {}},
        SettingsCase{"ANulInAKeysName", "key.up = W\0x\n"sv,
            "home/b.conf:1: key.up: no key 'W\\x00x' (SDL's names: W, Left Shift, Keypad 8, ...)", {"key.up = W"}, {}},
        SettingsCase{"ANulInAButtonsName", "button.fire = a\0\n"sv,
            "home/b.conf:1: button.fire: no button 'a\\x00' (SDL's names: a, b, x, y, dpup, start, ...)",
            {"button.fire = a"}, {}},
        SettingsCase{
            "AButtonBound", "button.fire = rightshoulder\n", "", {"button.fire = rightshoulder"}, {"button.fire = a"}},
        SettingsCase{"ADefaultButtonTaken", "button.cheat = a\n", "", {"button.cheat = a", "button.fire ="},
            {"button.cheat = x"}},
        SettingsCase{"NoSuchButton", "button.fire = trigger\n",
            "home/b.conf:1: button.fire: no button 'trigger' (SDL's names: a, b, x, y, dpup, start, ...)",
            {"button.fire = a"}, {}}),
    test::CaseName());

// Every line made of a key, a separator and a value, good or bad: at most one problem, naming the
// file and line, in printable characters alone, and whatever it leaves in force prints as a file
// that reads back the same with nothing to say.
TEST(SettingsTest, AnyLineGivesAtMostOnePrintableProblem)
{
    // Beside real settings there are near misses: a wrong capital, a prefix with no name after it,
    // no key at all, and "#", which makes the line a comment. With 6 separators and 19 values
    // these 14 keys make 1596 lines.
    const std::string keys[] = {"scaling", "scale", "window-size", "fullscreen", "pause-in-background", "volume",
        "key.up", "button.fire", "colour", "key.jump", "", "#", "key.", "Scale"};
    // " : " and the empty separator bring no equals sign, so those lines have one only when the
    // value is "x = y".
    const std::string separators[] = {" = ", "=", " =\t", " : ", "==", ""};
    // The explicit length of 4 keeps the closing NUL in the string of control bytes; built from
    // the pointer alone it would end before it. 999999999999 is too large for a 32-bit integer.
    const std::string values[] = {"", "yes", "no", "3", "-1", "+5", "999999999999", "800x600", "0x0", "W", "a",
        "Left Shift", "F12", "start", "sharp", std::string("\x01\x7F\xFF\0", 4), "x = y", "\r", "#"};
    for (const std::string& key : keys)
        for (const std::string& separator : separators)
            for (const std::string& value : values) {
                std::string line = key;
                line.append(separator).append(value);
                // Fresh settings and problems for each line, so that no line is judged by what an
                // earlier one set or reported.
                Settings settings = defaultSettings();
                std::vector<std::string> problems;
                readSettings(line, "b.conf", settings, problems);
                ASSERT_LE(problems.size(), 1u) << escapedInput(line);
                for (const std::string& problem : problems) {
                    // Searching backwards from position 0 can match only at the start, so this
                    // asks whether the problem begins with the file and line.
                    EXPECT_EQ(problem.rfind("b.conf:1: ", 0), 0u) << problem;
                    // Holds whether char is signed or not: the byte 0xFF is either -1, below 0x20,
                    // or 255, above 0x7E.
                    EXPECT_TRUE(std::all_of(problem.begin(), problem.end(), [](char c) {
                        return c >= 0x20 && c < 0x7F;
                    })) << escapedInput(problem);
                }
                const std::string text = settingsText(settings);
                // The second reading also starts from the defaults, so the text has to spell out
                // what was removed. If an unbound key.up were not printed as "key.up =", W would
                // come back here.
                Settings again = defaultSettings();
                // The first reading may rightly have left one problem; only those of the second
                // count below.
                problems.clear();
                readSettings(text, "b.conf", again, problems);
                ASSERT_TRUE(problems.empty()) << escapedInput(line) << ": " << problems.front();
                EXPECT_EQ(settingsText(again), text) << escapedInput(line);
            }
}

// What --print-config prints reads back as the same settings, with nothing to say.
TEST(SettingsTest, TheSettingsTextReadsBackAsTheSameSettings)
{
    // Differs from the defaults in several ways, among them two keys for one action and an action
    // with none, the forms most easily lost in printing.
    Settings changed = defaultSettings();
    std::vector<std::string> problems;
    readSettings("scaling = nearest\nwindow-size = 1000x700\nkey.fire = Left Shift\nkey.fire = Keypad 0\n"
                 "key.up =\nbutton.give-up = back\nvolume = 30\n",
        "b.conf", changed, problems);
    // A mistake in the text above would leave settings at their defaults and weaken the
    // comparison, so the test stops here.
    ASSERT_TRUE(problems.empty()) << problems.front();
    // The defaults alone would prove little: a reader that ignored every line would pass, as the
    // second settings start out as the defaults. The changed ones catch that.
    for (const Settings& settings : {defaultSettings(), changed}) {
        const std::string text = settingsText(settings);
        Settings again = defaultSettings();
        readSettings(text, "b.conf", again, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(settingsText(again), text);
    }
}

// Checks the tables indexed by SDL's scancodes and buttons, whose entries are the codes the game
// receives. Space must give 0x1D and the right shoulder 0x38, the codes the play tests use as ctrl
// and alt.
TEST(SettingsTest, TheBoundKeysAndButtonsSendTheGamesCodes)
{
    Settings settings = defaultSettings();
    std::vector<std::string> problems;
    readSettings("key.fire = Space\nbutton.strafe = rightshoulder\n", "b.conf", settings, problems);
    const KeyBindings bindings = bindingsOf(settings);
    EXPECT_EQ(bindings.keys[SDL_SCANCODE_W], GREY_KEY_UP);
    EXPECT_EQ(bindings.keys[SDL_SCANCODE_UP], GREY_KEY_UP);
    EXPECT_EQ(bindings.keys[SDL_SCANCODE_D], GREY_KEY_RIGHT);
    EXPECT_EQ(bindings.keys[SDL_SCANCODE_SPACE], 0x1D);
    // Neither line read above names Q, yet it has a code of its own.
    EXPECT_EQ(bindings.keys[SDL_SCANCODE_Q], 0x10);
    EXPECT_EQ(bindings.buttons[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER], 0x38);
    // 0 stands for a button that sends nothing.
    EXPECT_EQ(bindings.buttons[SDL_CONTROLLER_BUTTON_LEFTSHOULDER], 0);
    // The A button still fires although key.fire was set: keys and buttons are bound separately.
    EXPECT_EQ(bindings.buttons[SDL_CONTROLLER_BUTTON_A], 0x1D);
}

// A player's file before and after the window is written into it. The two are compared as whole
// texts, so a changed blank, comment or line end fails the case.
struct RememberCase {
    const char* name;
    const char* before;
    const char* after;
};

class RememberTest : public ::testing::TestWithParam<RememberCase> { };

// Only the lines of fullscreen and window-size change (or are added); a player's comments,
// blank lines, other settings, bad lines and line ends stay as they were.
TEST_P(RememberTest, RewritesOnlyTheWindowsLines)
{
    // The same window for every case, full screen and 800x600, which is why each expected text
    // holds "fullscreen = yes" and "window-size = 800x600".
    Settings settings = defaultSettings();
    settings.fullscreen = true;
    settings.windowSize = std::pair{800, 600};
    EXPECT_EQ(rememberedText(GetParam().before, settings), GetParam().after);
}

// A rewritten line loses its indentation but keeps its line end. Missing lines go at the end,
// fullscreen first, each closed by a plain '\n' even in a file with Windows line ends; a last line
// without a newline gets one first, so "scale = 2" is not run together with the addition. A key
// that stands twice is rewritten in both places, and a commented-out setting does not count as
// present.
INSTANTIATE_TEST_SUITE_P(Files, RememberTest,
    ::testing::Values(RememberCase{"BothRewritten",
                          "# mine\nscale = 2\nfullscreen = no\n\n  window-size =\ncolour = red\n# fullscreen = no\n",
                          "# mine\nscale = 2\nfullscreen = yes\n\nwindow-size = 800x600\ncolour = red\n"
                          "# fullscreen = no\n"},
        RememberCase{"MissingLinesAdded", "scale = 2", "scale = 2\nfullscreen = yes\nwindow-size = 800x600\n"},
        RememberCase{"AnEmptyFile", "", "fullscreen = yes\nwindow-size = 800x600\n"},
        RememberCase{"WindowsLineEndsKept", "fullscreen = no\r\nscale = 2\r\n",
            "fullscreen = yes\r\nscale = 2\r\nwindow-size = 800x600\n"},
        RememberCase{"EveryLineOfTheKey", "fullscreen = no\nfullscreen = maybe\n",
            "fullscreen = yes\nfullscreen = yes\nwindow-size = 800x600\n"}),
    test::CaseName());

}  // namespace
}  // namespace bf
