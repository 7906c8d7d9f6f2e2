// The options of brimfrost, the game in a window.
#pragma once

#include "host/sdl/sdl_host.h"
#include "run_outputs.h"
#include "settings.h"

#include <optional>
#include <string>
#include <vector>

namespace bf {

// What the command line sets over the settings file, for one game.
struct CommandLineSettings {
    std::optional<Scaling> scaling;
    std::optional<int> scale;
    bool fullscreen = false;
    bool noPause = false;
};

struct DesktopOptions {
    // The window and the keys: the settings in force, once settingsInForce has made them.
    SdlHostSettings host;
    CommandLineSettings given;
    OutputOptions outputs;
    std::optional<std::string> recordFile;
    std::optional<std::string> configFile;
    bool printConfig = false;
    // A recording to play in the window (window_replay.h); recordFile then names the file a
    // game taken over is recorded to.
    std::optional<std::string> replayFile;
    bool help = false;
    bool version = false;
};

// Parses the command line; nothing, with one line in error, for a bad option or value.
std::optional<DesktopOptions> parseDesktopOptions(const std::vector<std::string>& arguments, std::string& error);

// The settings file's settings with the command line's over them.
Settings settingsInForce(Settings settings, const CommandLineSettings& given);

// The host's settings for those settings; muted or not as the command line says.
SdlHostSettings hostSettings(const Settings& settings, bool mute);

std::string desktopUsage();

}  // namespace bf
