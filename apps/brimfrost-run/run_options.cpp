/*
 * Turns the command line into a RunOptions, or into a one-line error. parseCommandLine checks the
 * arguments against the list from allOptions, which also feeds the usage text, so both know the
 * same options. Each option is then offered to takeOutputOption and, if that does not take it, to
 * takeRunOption, which checks the value and reads any key script or recording at once, so that a
 * bad file fails before the game starts. Rules that span several options come last, when the order
 * on the command line no longer matters.
 */
#include "run_options.h"

#include "host/files/input_file.h"
#include "host/headless/key_script.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace bf {

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;

// The last two entries must stay --version and --help, because allOptions cuts the table there. A
// new option needs the array size raised and its own branch in takeRunOption; without the branch
// its value would end up in titleTextFile.
constexpr std::array<OptionSpec, 12> RUN_OPTIONS = {{
    {"--frames", "N",
        "run at most N frames (default 1, or every frame of a replay); the run also stops when the game ends"},
    {"--clock", "S", "virtual clock at program start, seconds since midnight (default 36000)"},
    {"--dt", "S",
        "virtual seconds per frame, from 1e-7 to 0.99 (default 1/70), the steps for which every wait\n"
        "of the game ends: its last wait takes 1.5 / S passes, and a step of 127/128 s or more can\n"
        "jump every reading past the cheat key's mark just before midnight and leave the key dead"},
    {"--title-key", "K", "key pressed at the title screen: enter (default), space, or one character"},
    {"--input", "FILE",
        "keyboard bytes: lines 'FRAME BYTE...' in hexadecimal, '#' starts a comment;\n"
        "a regular file of at most 64 MiB"},
    {"--title-text", "FILE", "the text screen as the title left it"},
    {"--replay", "FILE",
        "play a recording instead of --clock, --dt, --title-key and --input;\n"
        "a regular file of at most 64 MiB; a game that ends otherwise than recorded fails the run"},
    {"--record", "FILE", "record the run, as brimfrost --record does"},
    {"--timing", "", "at exit, one line: frames, seconds, frames a second, time a frame, times real time"},
    {"--checked-render", "",
        "draw every view by the renderer's checked form alone, which the fast paths are held to:\n"
        "the same pictures, slower"},
    {"--version", "", "the version, and exit"},
    {"--help", "", "this text"},
}};

// Every option brimfrost-run takes: its own, the outputs', then --version and --help.
std::vector<OptionSpec> allOptions()
{
    // Of the twelve entries the first ten go in here; the outputs' options follow, and then the
    // last two.
    std::vector<OptionSpec> specs(RUN_OPTIONS.begin(), RUN_OPTIONS.end() - 2);
    specs.insert(specs.end(), std::begin(OUTPUT_OPTIONS), std::end(OUTPUT_OPTIONS));
    specs.insert(specs.end(), RUN_OPTIONS.end() - 2, RUN_OPTIONS.end());
    specs.push_back({"-h", "", ""});
    return specs;
}

// Replaces input only when the file was both read and parsed. A file that cannot be read gives
// "FILE: problem"; one that does not parse also names the line, as in "keys.txt:3: problem".
bool readKeyScript(const std::string& file, KeyScript& input, std::string& error)
{
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!readInputFile(file, bytes, problem)) {
        error = escapedInput(file) + ": " + problem;
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    KeyScriptProblem scriptProblem;
    auto script = parseKeyScript(text, '\n', scriptProblem);
    if (!script) {
        error = escapedInput(file) + ":" + std::to_string(scriptProblem.line) + ": " + scriptProblem.what;
        return false;
    }
    input = std::move(*script);
    return true;
}

// One option of brimfrost-run's own; false, with one line in error, for a malformed value.
bool takeRunOption(const GivenOption& option, RunOptions& options, std::string& error)
{
    const std::string& value = option.value;
    if (option.name == "--help" || option.name == "-h") {
        options.help = true;
    } else if (option.name == "--version") {
        options.version = true;
    } else if (option.name == "--frames") {
        if (!parseWholeNumber(value, options.frames) || options.frames < 1) {
            error = "--frames needs a whole number from 1 to 2147483647, not '" + quotedInput(value) + "'";
            return false;
        }
        // Tells a given --frames 1 from the default 1. With a replay the first plays one frame and
        // the second the whole recording.
        options.framesGiven = true;
    } else if (option.name == "--clock") {
        if (!parseSeconds(value, options.clock) || options.clock < 0 || options.clock >= SECONDS_PER_DAY) {
            error = "--clock needs seconds since midnight (0 to under 86400), not '" + quotedInput(value) + "'";
            return false;
        }
    } else if (option.name == "--dt") {
        // Both ends of the range are allowed. The limits and their wording in the message come
        // from HeadlessHost, so the two have to be changed together there.
        if (!parseSeconds(value, options.dt) || options.dt < HeadlessHost::LEAST_DT ||
            options.dt > HeadlessHost::GREATEST_DT) {
            error = "--dt needs seconds " + std::string(HeadlessHost::DT_RANGE) + ", not '" + quotedInput(value) + "'";
            return false;
        }
    } else if (option.name == "--title-key") {
        auto bytes = titleKeyBytes(value);
        if (!bytes) {
            error = "--title-key needs enter, space or one character, not '" + quotedInput(value) + "'";
            return false;
        }
        options.titleKeyBytes = *bytes;
    } else if (option.name == "--input") {
        return readKeyScript(value, options.input, error);
    } else if (option.name == "--replay") {
        auto recording = std::make_shared<Recording>();
        if (!readRecording(value, *recording, error))
            return false;
        // Set together with replay: play() dereferences replayFile for its messages after testing
        // only the replay.
        options.replayFile = value;
        options.replay = std::move(recording);
    } else if (option.name == "--record") {
        options.recordFile = value;
    } else if (option.name == "--timing") {
        options.timing = true;
    } else if (option.name == "--checked-render") {
        options.checkedRender = true;
    } else {
        // Reached by elimination: the names above are handled, and the outputs' options were taken
        // before this call, which leaves --title-text.
        options.titleTextFile = value;
    }
    return true;
}

}  // namespace

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string& error)
{
    const auto given = parseCommandLine(arguments, allOptions(), error);
    if (!given)
        return std::nullopt;
    RunOptions options;
    for (const GivenOption& option : *given) {
        // takeOutputOption returns false both for an option that is not its own and for a bad
        // value; only the second leaves a message. The empty error is what lets takeRunOption try,
        // so error has to be empty on entry, and a bad output value is not offered a second time.
        const bool taken = takeOutputOption(option, options.outputs, error) ||
            (error.empty() && takeRunOption(option, options, error));
        if (!taken)
            return std::nullopt;
    }
    if (options.replay) {
        // A recording holds its own clock and keys; nothing may stand in for them.
        for (const GivenOption& option : *given)
            if (option.name == "--clock" || option.name == "--dt" || option.name == "--title-key" ||
                option.name == "--input") {
                error = std::string(option.name) + " cannot be used with --replay: the recording holds its own";
                return std::nullopt;
            }
        const int recorded = options.replay->completeFrames();
        // For a recording of 500 complete frames, --frames 200 gives 200, --frames 900 gives 500,
        // and no --frames gives 500. A recording without a complete frame gives 0, and the run
        // then refuses frame 1.
        options.frames = options.framesGiven ? std::min(options.frames, recorded) : recorded;
    }
    return options;
}

std::string runUsage()
{
    return usageText("brimfrost-run",
        "The game from start-up to its end on a virtual clock, with no window; keys from a script.", allOptions());
}

}  // namespace bf
