#include "desktop_options.h"

#include "host/files/input_file.h"

#include <array>
#include <iterator>

namespace bf {

namespace {

constexpr int MOST_SCALE = 16;

constexpr std::array<OptionSpec, 6> WINDOW_OPTIONS = {{
    {"--scaling", "MODE", "sharp (default: whole multiples, then smoothly to 4:3), integer or nearest"},
    {"--scale", "N", "the window starts at N x 320 x 240 pixels (default 3)"},
    {"--fullscreen", "", "start fullscreen (Alt+Enter or F11 toggles)"},
    {"--no-pause", "", "keep playing while the window is in the background"},
    {"--mute", "", "no sound"},
    {"--record", "FILE", "record the game into FILE, for brimfrost-run --replay"},
}};

constexpr std::array<OptionSpec, 3> INFO_OPTIONS = {{
    {"--version", "", "the version, and exit"},
    {"--help", "", "this text"},
    {"-h", "", ""},
}};

std::vector<OptionSpec> allOptions()
{
    std::vector<OptionSpec> specs(WINDOW_OPTIONS.begin(), WINDOW_OPTIONS.end());
    specs.insert(specs.end(), std::begin(OUTPUT_OPTIONS), std::end(OUTPUT_OPTIONS));
    specs.insert(specs.end(), INFO_OPTIONS.begin(), INFO_OPTIONS.end());
    return specs;
}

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
        options.host.window.scaling = *scaling;
    } else if (option.name == "--scale") {
        int scale = 0;
        if (!parseWholeNumber(value, scale) || scale < 1 || scale > MOST_SCALE) {
            error = "--scale needs a whole number from 1 to " + std::to_string(MOST_SCALE) + ", not '" +
                quotedInput(value) + "'";
            return false;
        }
        options.host.window.scale = scale;
    } else if (option.name == "--fullscreen") {
        options.host.window.fullscreen = true;
    } else if (option.name == "--no-pause") {
        options.host.pauseInBackground = false;
    } else if (option.name == "--mute") {
        options.host.mute = true;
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
        const bool taken = takeOutputOption(option, options.outputs, error) ||
            (error.empty() && takeDesktopOption(option, options, error));
        if (!taken)
            return std::nullopt;
    }
    return options;
}

std::string desktopUsage()
{
    return usageText("brimfrost",
        "Brimfrost in a window. Keys: the arrows walk and turn, Alt strafes, Ctrl fires, 1 and 2 pick the gun,\n"
        "J cheats, Esc gives up; Alt+Enter or F11 fullscreen, F12 a screenshot.",
        allOptions());
}

}  // namespace bf
