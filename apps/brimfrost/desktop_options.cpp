/*
 * Turns the command line into DesktopOptions and joins its settings with those of the settings
 * file. The same option tables feed the parser and the usage text. Parsing keeps the command
 * line's settings apart in given, because the settings file is read only afterwards;
 * settingsInForce then lays them over the file's, and hostSettings makes the host's setup from the
 * result.
 */
#include "desktop_options.h"

#include "host/files/input_file.h"

#include <array>
#include <iterator>

namespace bf {

namespace {

constexpr std::array<OptionSpec, 9> WINDOW_OPTIONS = {{
    {"--scaling", "MODE", "sharp (default: whole multiples, then smoothly to 4:3), integer or nearest"},
    {"--scale", "N", "the window starts at N x 320 x 240 pixels (default: as last left, else 3)"},
    {"--fullscreen", "", "start fullscreen (Alt+Enter or F11 toggles)"},
    {"--no-pause", "", "keep playing while the window is in the background"},
    {"--mute", "", "no sound"},
    {"--record", "FILE", "record the game into FILE, for brimfrost-run --replay"},
    {"--config", "FILE",
        "the settings file (default $XDG_CONFIG_HOME/brimfrost/brimfrost.conf,\n"
        "~/.config/brimfrost/brimfrost.conf without XDG_CONFIG_HOME)"},
    {"--print-config", "", "print the settings in force, as a settings file, and exit"},
    {"--replay", "FILE",
        "play a recording in the window: Space pauses, . steps a frame,\n"
        "- and + change the speed, Left and Right seek 5 s, T takes the game over\n"
        "(recorded to --record FILE, else FILE-takeover.rec beside it), Esc ends"},
}};

// -h has an entry of its own so that the parser is given the name; takeDesktopOption treats it as
// --help.
constexpr std::array<OptionSpec, 3> INFO_OPTIONS = {{
    {"--version", "", "the version, and exit"},
    {"--help", "", "this text"},
    {"-h", "", ""},
}};

// Built afresh at each call, for the parser and for the usage text. A new option needs an entry in
// one of the three tables and a branch in the function that takes it.
std::vector<OptionSpec> allOptions()
{
    std::vector<OptionSpec> specs(WINDOW_OPTIONS.begin(), WINDOW_OPTIONS.end());
    specs.insert(specs.end(), std::begin(OUTPUT_OPTIONS), std::end(OUTPUT_OPTIONS));
    specs.insert(specs.end(), INFO_OPTIONS.begin(), INFO_OPTIONS.end());
    return specs;
}

// Stores one option that takeOutputOption did not take. It returns false, with a line in error,
// for a bad value of --scaling or --scale. The last branch takes whatever name is left as
// --record, so a new option needs its branch before that one, or its value would become the
// recording's file.
bool takeDesktopOption(const GivenOption& option, DesktopOptions& options, std::string& error)
{
    const std::string& value = option.value;
    if (option.name == "--help" || option.name == "-h") {
        options.help = true;
    } else if (option.name == "--version") {
        options.version = true;
    } else if (option.name == "--scaling") {
        const auto scaling = scalingByName(value);
        if (!scaling) {
            error = "--scaling needs sharp, integer or nearest, not '" + quotedInput(value) + "'";
            return false;
        }
        options.given.scaling = *scaling;
    } else if (option.name == "--scale") {
        int scale = 0;
        if (!parseWholeNumber(value, scale) || scale < 1 || scale > MOST_SCALE) {
            error = "--scale needs a whole number from 1 to " + std::to_string(MOST_SCALE) + ", not '" +
                quotedInput(value) + "'";
            return false;
        }
        options.given.scale = scale;
    } else if (option.name == "--fullscreen") {
        options.given.fullscreen = true;
    } else if (option.name == "--no-pause") {
        options.given.noPause = true;
    } else if (option.name == "--mute") {
        options.host.mute = true;
    } else if (option.name == "--config") {
        options.configFile = value;
    } else if (option.name == "--print-config") {
        options.printConfig = true;
    } else if (option.name == "--replay") {
        options.replayFile = value;
    } else {
        options.recordFile = value;
    }
    return true;
}

}  // namespace

std::optional<DesktopOptions> parseDesktopOptions(const std::vector<std::string>& arguments, std::string& error)
{
    const auto given = parseCommandLine(arguments, allOptions(), error);
    if (!given)
        return std::nullopt;
    DesktopOptions options;
    for (const GivenOption& option : *given) {
        // takeOutputOption returns false both for an option it does not know and for a bad value,
        // and error tells the two apart: still empty, the option goes on to takeDesktopOption;
        // filled, the parsing ends. So error has to be empty when this function is called.
        const bool taken = takeOutputOption(option, options.outputs, error) ||
            (error.empty() && takeDesktopOption(option, options, error));
        if (!taken)
            return std::nullopt;
    }
    return options;
}

// Works on its own copy of the settings. Scaling and scale replace the file's values, but the two
// flags work one way only: --fullscreen can turn fullscreen on and --no-pause can turn the pause
// off, while leaving them out keeps what the file says.
Settings settingsInForce(Settings settings, const CommandLineSettings& given)
{
    if (given.scaling)
        settings.scaling = *given.scaling;
    if (given.scale) {
        // A remembered window size goes before the scale, so it has to be dropped for --scale to
        // show. With 960x720 remembered, --scale 2 starts the window at 640x480.
        settings.scale = *given.scale;
        settings.windowSize.reset();
    }
    settings.fullscreen = settings.fullscreen || given.fullscreen;
    settings.pauseInBackground = settings.pauseInBackground && !given.noPause;
    return settings;
}

// Starts from a fresh SdlHostSettings, so what is not set here holds its default. The window's
// icon has to be put in afterwards, and mute is passed in because Settings does not supply it.
SdlHostSettings hostSettings(const Settings& settings, bool mute)
{
    SdlHostSettings host;
    host.window.scaling = settings.scaling;
    host.window.scale = settings.scale;
    // Without a remembered size the width and height keep their defaults, which leaves the size to
    // the scale.
    if (settings.windowSize) {
        host.window.width = settings.windowSize->first;
        host.window.height = settings.windowSize->second;
    }
    host.window.fullscreen = settings.fullscreen;
    host.pauseInBackground = settings.pauseInBackground;
    host.mute = mute;
    host.volume = settings.volume;
    host.bindings = bindingsOf(settings);
    return host;
}

std::string desktopUsage()
{
    return usageText("brimfrost",
        "Brimfrost in a window. Keys: the arrows walk and turn, Alt strafes, Ctrl fires, 1 and 2 pick the gun,\n"
        "J cheats, Esc gives up (W A S D walk and turn too, and the settings file binds more);\n"
        "P or Pause pauses, Alt+Enter or F11 fullscreen, F12 a screenshot, F9 and F10 the volume; after\n"
        "the end Enter plays again.",
        allOptions());
}

}  // namespace bf
