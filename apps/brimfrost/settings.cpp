/*
 * Reads the settings file's text, writes it whole or updates it, and makes the key bindings the
 * host uses. readSettings hands the lines in order to a Reader, which changes the caller's
 * Settings in place, notes a problem for a line it cannot use and goes on; finish then settles the
 * game keys the file did not bind. settingsText writes a complete file from Settings, while
 * rememberedText changes only what the window left behind in a text that exists already. Lines,
 * keys and values are views into the text, so it has to outlive them.
 */
#include "settings.h"

#include "command_line.h"

#include "host/files/input_file.h"
#include "host/sdl/sdl_controller.h"
#include "host/sdl/sdl_keyboard.h"

#include <algorithm>
#include <map>

namespace bf {

namespace {

// The smallest window, and the unit of the largest: with a MOST_SCALE of 16 the limit is 5120 x
// 3840. The message for window-size in Reader::setting spells these numbers out, so it has to
// change along with them.
constexpr int LEAST_WIDTH = 320;
constexpr int LEAST_HEIGHT = 240;
constexpr std::string_view KEY_PREFIX = "key.";
constexpr std::string_view BUTTON_PREFIX = "button.";

// Part of the file settingsText writes, which readSettings reads again: each line has to start
// with # or be blank, or it would be taken for a setting.
constexpr std::string_view HEADER =
    R"(# Brimfrost's settings, read each time the game starts. Each setting is a "key = value" line;
# a line that starts with # is a comment. An option on the command line goes over the setting
# here for that game, and brimfrost --print-config prints the settings in force in this form.
# When the game ends, fullscreen and window-size are written back as the window was left;
# nothing else in this file is changed.
)";

// The newline it opens with makes the blank line after the volume. The game keys named here are
// also listed in a message of Reader::binding.
constexpr std::string_view BINDINGS_COMMENT = R"(
# Keys of one's own. "key.NAME = KEY" makes a keyboard key press the game's key NAME in place
# of its own. KEY is SDL's name of a place on the keyboard, whatever the layout prints on it:
# W is the key right of Q, and there are Left Shift, Keypad 8, Space, Tab and so on.
# "button.NAME = BUTTON" makes a controller button press it: a, b, x, y, back, leftshoulder,
# rightshoulder, leftstick, rightstick, dpup, dpdown, dpleft or dpright (the left stick is
# always the arrows; start pauses). The game's keys are up, down, left and right (the arrows),
# strafe (Alt), fire (Ctrl), gun-1 and gun-2 (1 and 2), cheat (J) and give-up (Esc), and each
# keeps its own key too. A line binds one key or button; several lines bind several to one game
# key, and "key.NAME =" binds none (Q and E are left free, for one). The window's own keys
# (Alt+Enter, F9 to F12, P and Pause) cannot be bound.
)";

// Strips spaces and tabs only. The result is a view into the same text, not a copy.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The lines of a file, without their ends ("\n" or "\r\n").
std::vector<std::string_view> linesOf(std::string_view text)
{
    // The views point into text, and rememberedText relies on that to find how a line ended. A
    // newline at the very end makes no further empty line: "a\nb\n" gives two lines, as "a\nb"
    // does, while "a\n\nb" gives three.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The key of a "key = value" line; nothing for a blank line, a comment or a line without "=".
std::optional<std::string_view> keyOfLine(std::string_view line)
{
    const std::string_view content = trimmed(line);
    const std::size_t equals = content.find('=');
    if (content.empty() || content.front() == '#' || equals == std::string_view::npos)
        return std::nullopt;
    return trimmed(content.substr(0, equals));
}

// "key = value" and its line's end; "key =" for an empty value.
std::string settingLine(std::string_view key, std::string_view value)
{
    // An empty value leaves no blank after the "=", so a setting without a value ends cleanly.
    std::string line(key);
    line.append(value.empty() ? " =" : " = ").append(value).append("\n");
    return line;
}

// Only these two spellings count; "Yes", "true" and an empty value give nothing.
std::optional<bool> yesOrNo(std::string_view value)
{
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return std::nullopt;
}

std::string_view yesOrNoText(bool value) { return value ? "yes" : "no"; }

// The names have to be ones scalingByName knows, or a file written by settingsText would not read
// back. sharp leaves the switch for the last return, so the function has a result on every path.
std::string_view scalingName(Scaling scaling)
{
    switch (scaling) {
    case Scaling::integer: return "integer";
    case Scaling::nearest: return "nearest";
    case Scaling::sharp: break;
    }
    return "sharp";
}

// Reads a size such as 960x720. Width and height are checked each on its own, with no regard to
// the shape, so 320x3840 passes.
std::optional<std::pair<int, int>> windowSizeByText(std::string_view value)
{
    const std::size_t by = value.find('x');
    int width = 0;
    int height = 0;
    // The missing x has to be caught before the numbers are read: npos + 1 wraps round to 0, and a
    // lone 960 would then serve as both width and height.
    if (by == std::string_view::npos || !parseWholeNumber(value.substr(0, by), width) ||
        !parseWholeNumber(value.substr(by + 1), height))
        return std::nullopt;
    if (width < LEAST_WIDTH || width > LEAST_WIDTH * MOST_SCALE || height < LEAST_HEIGHT ||
        height > LEAST_HEIGHT * MOST_SCALE)
        return std::nullopt;
    return std::pair{width, height};
}

// No size gives an empty text, which Reader::setting reads back as no size.
std::string windowSizeText(const std::optional<std::pair<int, int>>& size)
{
    return size ? std::to_string(size->first) + "x" + std::to_string(size->second) : "";
}

// What a file's lines have bound so far: each game key given in the file, and for each key and
// button the line that bound it.
struct FileBindings {
    // Indexed as GAME_KEYS is. A line with an empty value sets the flag too, which tells a game
    // key that is to have no binding from one the file does not mention.
    std::array<bool, GAME_KEYS.size()> keysGiven{};
    std::array<bool, GAME_KEYS.size()> buttonsGiven{};
    // The pair holds the game key's index in GAME_KEYS and the number of the line, which taken
    // needs for its message.
    std::map<SDL_Scancode, std::pair<std::size_t, int>> keyLines;
    std::map<SDL_GameControllerButton, std::pair<std::size_t, int>> buttonLines;
};

// Takes the lines one by one in file order, then needs one call of finish. The settings handed in
// must hold the defaults already, since a refused value simply leaves its field alone. Settings
// and problems are held by reference and have to outlive the reader.
class Reader {
public:
    Reader(std::string_view fileName, Settings& settings, std::vector<std::string>& problems) :
        fileName_(escapedInput(fileName)), settings_(settings), problems_(problems)
    {
    }

    void line(std::string_view line, int number)
    {
        // Kept for problem and binding, which run deeper in the same call and need the line's
        // number.
        number_ = number;
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#')
            return;
        // The first "=" divides the line, so a value may hold one itself: "key.fire = =" gives the
        // value "=".
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) {
            problem("not a setting, which is a 'key = value' line: '" + quotedInput(content) + "'");
            return;
        }
        const std::string_view key = trimmed(content.substr(0, equals));
        const std::string_view value = trimmed(content.substr(equals + 1));
        // Bindings turn off here, before the check for a setting given twice, because one game key
        // may have several lines.
        if (key.starts_with(KEY_PREFIX) || key.starts_with(BUTTON_PREFIX)) {
            binding(key, value);
            return;
        }
        if (!isSetting(key)) {
            problem("no setting '" + quotedInput(key) + "'");
            return;
        }
        const auto [earlier, fresh] = settingLines_.emplace(std::string(key), number);
        if (!fresh) {
            problem(std::string(key) + " is set already, on line " + std::to_string(earlier->second) +
                "; this line is left out");
            return;
        }
        setting(key, value);
    }

    // Game keys the file binds nothing to keep their defaults, less what the file bound elsewhere.
    void finish(const Settings& defaults)
    {
        // Runs after the last line, since any line may still take a key away from a default. W
        // walks up by default; if the file says "key.fire = W" and has no line for up, up is
        // rebuilt without W, and W only fires. Where the file has a line for up, its list stands
        // as the lines made it.
        for (std::size_t index = 0; index < GAME_KEYS.size(); ++index) {
            if (!bound_.keysGiven[index]) {
                settings_.keys[index].clear();
                for (SDL_Scancode key : defaults.keys[index])
                    if (!bound_.keyLines.contains(key))
                        settings_.keys[index].push_back(key);
            }
            if (!bound_.buttonsGiven[index]) {
                settings_.buttons[index].clear();
                for (SDL_GameControllerButton button : defaults.buttons[index])
                    if (!bound_.buttonLines.contains(button))
                        settings_.buttons[index].push_back(button);
            }
        }
    }

private:
    // Must list just the names that setting handles: its last branch takes any other name than
    // fullscreen for pause-in-background.
    static bool isSetting(std::string_view key)
    {
        for (std::string_view known :
            {"scaling", "scale", "window-size", "fullscreen", "pause-in-background", "volume"})
            if (key == known)
                return true;
        return false;
    }

    // Expects a key that isSetting has passed. A value is stored only when it is well formed and
    // in range; otherwise the field keeps what it held before the reading, which is the default
    // that badValue speaks of.
    void setting(std::string_view key, std::string_view value)
    {
        const std::string quoted = "'" + quotedInput(value) + "'";
        if (key == "scaling") {
            if (const auto scaling = scalingByName(value))
                settings_.scaling = *scaling;
            else
                badValue("scaling needs sharp, integer or nearest, not " + quoted);
        } else if (key == "scale") {
            int scale = 0;
            if (parseWholeNumber(value, scale) && scale >= 1 && scale <= MOST_SCALE)
                settings_.scale = scale;
            else
                badValue("scale needs a whole number from 1 to " + std::to_string(MOST_SCALE) + ", not " + quoted);
        } else if (key == "window-size") {
            const auto size = windowSizeByText(value);
            // An empty value is good here: size is then empty too, and storing it hands the
            // window's size over to scale.
            if (size || value.empty())
                settings_.windowSize = size;
            else
                badValue("window-size needs WIDTHxHEIGHT from 320x240 to 5120x3840, or nothing, not " + quoted);
        } else if (key == "volume") {
            int volume = 0;
            if (parseWholeNumber(value, volume) && volume >= 0 && volume <= MOST_VOLUME)
                settings_.volume = volume;
            else
                badValue("volume needs a whole number from 0 to 100, not " + quoted);
        } else {
            const auto yes = yesOrNo(value);
            if (!yes)
                badValue(std::string(key) + " needs yes or no, not " + quoted);
            else if (key == "fullscreen")
                settings_.fullscreen = *yes;
            else
                settings_.pauseInBackground = *yes;
        }
    }

    // Adds one key or button to a game key's list. Each check comes before the call of given, so a
    // line that is refused does not cost the game key its defaults.
    void binding(std::string_view key, std::string_view value)
    {
        const bool keyboard = key.starts_with(KEY_PREFIX);
        const auto index = gameKeyByName(key.substr(keyboard ? KEY_PREFIX.size() : BUTTON_PREFIX.size()));
        if (!index) {
            problem("no game key '" + quotedInput(key) +
                "': the game's keys are up, down, left, right, strafe, fire, gun-1, gun-2, cheat, give-up");
            return;
        }
        // Clears the defaults and adds nothing. It does not undo earlier lines, as given clears a
        // list once only: "key.up = W" followed by "key.up =" leaves W bound.
        if (value.empty()) {
            given(keyboard, *index);
            return;
        }
        const std::string quoted = "'" + quotedInput(value) + "'";
        if (keyboard) {
            const auto bound = keyByName(value);
            if (!bound) {
                problem(std::string(key) + ": no key " + quoted + " (SDL's names: W, Left Shift, Keypad 8, ...)");
                return;
            }
            // A key on which the window acts itself is refused, with the action named in the
            // message.
            const WindowAction action = windowAction(*bound, false);
            if (action != WindowAction::none) {
                problem(std::string(key) + ": " + keyName(*bound) + " is " + windowActionName(action) +
                    " of the window's, not the game's");
                return;
            }
            // The earlier line wins, whichever game key it was for, so the same key given twice to
            // one game key is reported as well.
            if (taken(bound_.keyLines, *bound, keyName(*bound)))
                return;
            // Has to come before the push_back below, as the first call for a game key empties its
            // list.
            given(keyboard, *index);
            bound_.keyLines[*bound] = {*index, number_};
            settings_.keys[*index].push_back(*bound);
        } else {
            const auto bound = buttonByName(value);
            if (!bound) {
                problem(std::string(key) + ": no button " + quoted + " (SDL's names: a, b, x, y, dpup, start, ...)");
                return;
            }
            if (*bound == PAUSE_BUTTON) {
                problem(std::string(key) + ": " + buttonName(*bound) +
                    " is the pause button of the window's, not the game's");
                return;
            }
            if (taken(bound_.buttonLines, *bound, buttonName(*bound)))
                return;
            given(keyboard, *index);
            bound_.buttonLines[*bound] = {*index, number_};
            settings_.buttons[*index].push_back(*bound);
        }
    }

    // The first good line of a game key's bindings replaces its defaults.
    void given(bool keyboard, std::size_t index)
    {
        // Keys and buttons are flagged apart, so binding a key for fire leaves the controller's
        // defaults for fire alone. Without the early return a second line would wipe out the
        // first: "key.up = W" and "key.up = I" are to give both.
        std::array<bool, GAME_KEYS.size()>& flags = keyboard ? bound_.keysGiven : bound_.buttonsGiven;
        if (flags[index])
            return;
        flags[index] = true;
        if (keyboard)
            settings_.keys[index].clear();
        else
            settings_.buttons[index].clear();
    }

    // Whether a key or button is bound already by an earlier line; one press makes one key.
    template <typename Bound>
    bool taken(const std::map<Bound, std::pair<std::size_t, int>>& lines, Bound bound, const std::string& name)
    {
        const auto earlier = lines.find(bound);
        if (earlier == lines.end())
            return false;
        problem(name + " is bound to " + std::string(GAME_KEYS[earlier->second.first].name) + " already, on line " +
            std::to_string(earlier->second.second) + "; this line is left out");
        return true;
    }

    void badValue(const std::string& why) { problem(why + "; the default holds"); }

    // Gives the form file:line: reason. It only collects; the reading goes on, and the caller does
    // the printing.
    void problem(const std::string& why)
    {
        problems_.push_back(fileName_ + ":" + std::to_string(number_) + ": " + why);
    }

    std::string fileName_;
    Settings& settings_;
    std::vector<std::string>& problems_;
    int number_ = 0;
    // Maps a plain setting to the line that first gave it. Bindings are not entered here.
    std::map<std::string, int, std::less<>> settingLines_;
    FileBindings bound_;
};

}  // namespace

// Adds the letter keys and the controller's buttons to what a new Settings holds. The four names
// below have to stand in GAME_KEYS, since the lookups are used without a check.
Settings defaultSettings()
{
    Settings settings;
    const std::array<std::pair<std::size_t, SDL_Scancode>, 4> wasd = {{
        {*gameKeyByName("up"), SDL_SCANCODE_W},
        {*gameKeyByName("left"), SDL_SCANCODE_A},
        {*gameKeyByName("down"), SDL_SCANCODE_S},
        {*gameKeyByName("right"), SDL_SCANCODE_D},
    }};
    for (const auto& [index, key] : wasd)
        settings.keys[index].push_back(key);
    // Turns the controller's own table round, from a code for each button to a list of buttons for
    // each game key. Code 0 means that a button presses nothing, so it must not be matched.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        const uint16_t code = controllerButtonKey(static_cast<SDL_GameControllerButton>(button));
        for (std::size_t index = 0; index < GAME_KEYS.size(); ++index)
            if (code != 0 && GAME_KEYS[index].code == code)
                settings.buttons[index].push_back(static_cast<SDL_GameControllerButton>(button));
    }
    return settings;
}

void readSettings(
    std::string_view text, std::string_view fileName, Settings& settings, std::vector<std::string>& problems)
{
    // Copied before the first line is read: the reader changes settings in place, and finish still
    // needs the lists as they were.
    const Settings defaults = settings;
    Reader reader(fileName, settings, problems);
    int number = 0;
    for (std::string_view line : linesOf(text))
        reader.line(line, ++number);
    reader.finish(defaults);
}

// Writes the settings in the form that Reader takes. The window's size goes through settingLine
// because it may be empty; the other plain settings always have a value.
std::string settingsText(const Settings& settings)
{
    std::string text(HEADER);
    text.append("\n# How the picture fills the window: sharp (whole multiples, then smoothly to 4:3),\n")
        .append("# integer (whole multiples only) or nearest.\n")
        .append("scaling = ")
        .append(scalingName(settings.scaling))
        .append("\n\n# The window's size, scale x 320 x 240 pixels (1 to 16), when window-size is empty.\n")
        .append("scale = ")
        .append(std::to_string(settings.scale))
        .append("\n\n# The window's size, WIDTHxHEIGHT as 960x720, as the game last left it; empty for scale's.\n")
        .append(settingLine("window-size", windowSizeText(settings.windowSize)))
        .append("\n# Whether the game starts fullscreen, yes or no: Alt+Enter or F11 switches while playing.\n")
        .append("fullscreen = ")
        .append(yesOrNoText(settings.fullscreen))
        .append("\n\n# Whether the game stands still while its window is in the background, yes or no.\n")
        .append("pause-in-background = ")
        .append(yesOrNoText(settings.pauseInBackground))
        .append("\n\n# The sound's volume, 0 (silent) to 100; F9 and F10 move it by 10 while playing.\n")
        .append("volume = ")
        .append(std::to_string(settings.volume))
        .append("\n")
        .append(BINDINGS_COMMENT);
    const auto bindingLines = [&text](std::string_view prefix, std::string_view name, const auto& names) {
        const std::string key = std::string(prefix).append(name);
        if (names.empty())
            text.append(settingLine(key, ""));
        for (const std::string& bound : names)
            text.append(settingLine(key, bound));
    };
    // All the keyboard lines come first, then all the button lines, each in the order of
    // GAME_KEYS.
    for (std::size_t index = 0; index < GAME_KEYS.size(); ++index) {
        std::vector<std::string> names;
        for (SDL_Scancode key : settings.keys[index])
            names.push_back(keyName(key));
        bindingLines(KEY_PREFIX, GAME_KEYS[index].name, names);
    }
    for (std::size_t index = 0; index < GAME_KEYS.size(); ++index) {
        std::vector<std::string> names;
        for (SDL_GameControllerButton button : settings.buttons[index])
            names.push_back(buttonName(button));
        bindingLines(BUTTON_PREFIX, GAME_KEYS[index].name, names);
    }
    return text;
}

// Copies the text line by line and swaps only the lines that set a remembered name; comments and
// lines that make no sense pass through as they are. With fullscreen on and no window size, "scale
// = 3" and "fullscreen = no" become "scale = 3", "fullscreen = yes" and an added "window-size =".
std::string rememberedText(std::string_view text, const Settings& settings)
{
    const std::array<std::pair<std::string_view, std::string>, 2> remembered = {{
        {"fullscreen", std::string(yesOrNoText(settings.fullscreen))},
        {"window-size", windowSizeText(settings.windowSize)},
    }};
    std::array<bool, remembered.size()> written{};
    std::string result;
    for (std::string_view line : linesOf(text)) {
        const auto key = keyOfLine(line);
        // A line without a key matches nothing, so a setting commented out with # stays as it is.
        const auto at = std::find_if(
            remembered.begin(), remembered.end(), [&](const auto& setting) { return key && *key == setting.first; });
        if (at == remembered.end()) {
            result.append(line);
        } else {
            const auto index = static_cast<std::size_t>(at - remembered.begin());
            written[index] = true;
            // Takes off the newline settingLine added, because the line's end is put on below for
            // both branches.
            result.append(settingLine(at->first, at->second)).pop_back();
        }
        // A line that ended in "\r\n" keeps it.
        const std::size_t end = static_cast<std::size_t>(line.data() - text.data()) + line.size();
        // The view still points into text, so end is the place just after the line, where linesOf
        // left out the "\r". A last line without an end gets a "\n".
        result.append(end < text.size() && text[end] == '\r' ? "\r\n" : "\n");
    }
    // Names that no line set are added at the end; for an empty text these two lines are the whole
    // result.
    for (std::size_t index = 0; index < remembered.size(); ++index)
        if (!written[index])
            result.append(settingLine(remembered[index].first, remembered[index].second));
    return result;
}

// Makes the lists into tables that give a game key's code for each keyboard key and each button.
// The keyboard starts from the plain bindings, so the keys in settings come on top of the game's
// own.
KeyBindings bindingsOf(const Settings& settings)
{
    KeyBindings bindings = plainBindings();
    // The settings hold the controller's whole layout, defaults included, so the plain buttons are
    // cleared first; otherwise a button the file has freed would go on working.
    bindings.buttons.fill(0);
    for (std::size_t index = 0; index < GAME_KEYS.size(); ++index) {
        // Each key has room for one code. Were a key in two lists, the later game key would win,
        // which is why Reader::taken refuses a second binding and finish drops defaults bound
        // elsewhere.
        for (SDL_Scancode key : settings.keys[index])
            bindings.keys[static_cast<std::size_t>(key)] = GAME_KEYS[index].code;
        for (SDL_GameControllerButton button : settings.buttons[index])
            bindings.buttons[static_cast<std::size_t>(button)] = GAME_KEYS[index].code;
    }
    return bindings;
}

}  // namespace bf
