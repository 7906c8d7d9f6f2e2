// The options of brimfrost-run.
#pragma once

#include "host/headless/headless_host.h"
#include "host/replay/recording.h"
#include "run_outputs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bf {

struct RunOptions {
    // With a replay, at most the frames the recording holds.
    int frames = 1;
    bool framesGiven = false;
    double clock = 36000.0;
    double dt = 1.0 / 70.0;
    std::vector<uint8_t> titleKeyBytes{HeadlessHost::ENTER_KEY.begin(), HeadlessHost::ENTER_KEY.end()};
    KeyScript input;
    OutputOptions outputs;
    std::optional<std::string> titleTextFile;
    std::optional<std::string> replayFile;
    std::shared_ptr<const Recording> replay;  // read when the options are
    std::optional<std::string> recordFile;
    bool timing = false;
    bool checkedRender = false;
    bool help = false;
    bool version = false;
};

// Parses the command line and reads the input file. On a bad option or input it returns
// nothing and puts a one-line message (naming the file and line where there is one) in error.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string& error);

std::string runUsage();

}  // namespace bf
