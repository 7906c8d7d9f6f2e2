// What a run of the game can write, on request: screenshots and state files right after given
// frames or when the run stops, and a summary line on standard output at exit. brimfrost and
// brimfrost-run take the same options for them and write them the same way.
#pragma once

#include "command_line.h"

#include "host/files/output_file.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bf {
struct GameState;
struct GameProgress;
class Machine;
class RouteTrace;

// An output requested right after frame N, or when the run stops (atEnd).
struct FrameOutput {
    int frame = 0;
    bool atEnd = false;
    std::string file;
};

struct OutputOptions {
    std::vector<FrameOutput> shots;
    std::vector<FrameOutput> states;
    std::optional<std::string> route;
    bool summary = false;
};

inline constexpr OptionSpec OUTPUT_OPTIONS[] = {
    {"--shot", "N:FILE.png", "the screen as a PNG right after frame N (repeatable; N may be 'end')"},
    {"--state", "N:FILE.json", "the game state right after frame N (repeatable; N may be 'end')"},
    {"--route", "FILE.png",
        "a picture of the run on the level's map when it stops: the path, where enemies fell,\n"
        "packs taken and damage, coloured by time, and the health over time under it"},
    {"--summary", "", "one JSON line on standard output at exit"},
};

// Takes an option of OUTPUT_OPTIONS into outputs; false, with one line in error, when its value
// is malformed, and false with error empty when the option is not one of them.
bool takeOutputOption(const GivenOption& option, OutputOptions& outputs, std::string& error);

// Writes the requested outputs of one run, each whole or not at all (writeOutputFile) through
// channel; a file that cannot be written is reported on standard error under the program's name,
// and the run counts as failed.
class RunOutputs {
public:
    RunOutputs(std::string program, OutputOptions options, OutputChannel& channel = systemOutput());
    ~RunOutputs();

    // Right after frame `frame`: its screenshots and state files, and the route's look at it.
    void afterFrame(int frame, const GameState& state, const Machine& machine);
    // When the run has stopped: the `end` outputs and the route, a line on standard error for
    // each output of a frame the run never reached (which leaves the run as it was), and the
    // summary line.
    void atEnd(const GameProgress& progress, const GameState& state, const Machine& machine);

    bool failed() const { return failed_; }
    // Reports a failure of the program's own under its name.
    void fail(const std::string& error);
    // Writes a whole file, reporting a failure.
    void writeFile(const std::string& file, const std::string& contents);

private:
    void write(const FrameOutput& shot, const GameState& state, const Machine& machine, int frame, bool isState);
    void writeRoute(const GameState& state);

    std::string program_;
    OutputOptions options_;
    OutputChannel& channel_;
    std::unique_ptr<RouteTrace> route_;  // made before the run when a route is asked for
    bool failed_ = false;
};

// The status to exit with once standard output (a summary, a timing line, the usage text) has
// been flushed: status, or 1 with one line on standard error under the program's name when it
// could not all be written.
int exitAfterStandardOutput(const std::string& program, int status);

}  // namespace bf
