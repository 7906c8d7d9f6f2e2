// The options of brimfrost-run.
#pragma once

#include "host/headless_host.h"
#include "run_outputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bf {

struct RunOptions {
    int frames = 1;
    double clock = 36000.0;
    double dt = 1.0 / 70.0;
    std::vector<uint8_t> titleKeyBytes{HeadlessHost::ENTER_KEY.begin(), HeadlessHost::ENTER_KEY.end()};
    std::vector<ScriptedKeys> input;
    OutputOptions outputs;
    std::optional<std::string> titleTextFile;
    bool help = false;
};

// Parses the command line and reads the input file. On a bad option or input it returns
// nothing and puts a one-line message (naming the file and line where there is one) in error.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string& error);

std::string runUsage();

}  // namespace bf
