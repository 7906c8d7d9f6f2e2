// The options of brimfrost, the game in a window.
#pragma once

#include "host/sdl/sdl_host.h"
#include "run_outputs.h"

#include <optional>
#include <string>
#include <vector>

namespace bf {

struct DesktopOptions {
    SdlHostSettings host;
    OutputOptions outputs;
    std::optional<std::string> recordFile;
    bool help = false;
    bool version = false;
};

// Parses the command line; nothing, with one line in error, for a bad option or value.
std::optional<DesktopOptions> parseDesktopOptions(const std::vector<std::string>& arguments, std::string& error);

std::string desktopUsage();

}  // namespace bf
