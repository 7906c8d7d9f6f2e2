// The options of brimfrost-run and the keyboard script it delivers.
#pragma once

#include "host/headless_host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bf {

// An output requested right after frame N, or when the run stops (atEnd).
struct FrameOutput {
    int frame = 0;
    bool atEnd = false;
    std::string file;
};

struct RunOptions {
    int frames = 1;
    double clock = 36000.0;
    double dt = 1.0 / 70.0;
    std::vector<uint8_t> titleKeyBytes{0x1C, 0x9C};
    std::vector<ScriptedKeys> input;
    std::vector<FrameOutput> shots;
    std::vector<FrameOutput> states;
    std::optional<std::string> titleTextFile;
    bool summary = false;
    bool help = false;
};

// Parses the command line and reads the input file. On a bad option or input it returns
// nothing and puts a one-line message (naming the file and line where there is one) in error.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string& error);

const char* runUsage();

}  // namespace bf
