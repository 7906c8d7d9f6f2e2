#include "run_options.h"

#include "host/key_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

namespace bf {

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;

bool parseInt(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseSeconds(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    std::istringstream in(text);
    in >> value;
    return in && in.peek() == std::char_traits<char>::eof() && std::isfinite(value);
}

// "N:FILE" or "end:FILE".
bool parseFrameOutput(const std::string& text, FrameOutput& output)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    const std::string_view when(text.data(), colon);
    output.file = text.substr(colon + 1);
    if (when == "end") {
        output.atEnd = true;
        return true;
    }
    return parseInt(when, output.frame) && output.frame >= 1;
}

bool readInputFile(const std::string& file, std::vector<ScriptedKeys>& input, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) {
        error = file + ": cannot be read";
        return false;
    }
    KeyScriptProblem problem;
    auto script = parseKeyScript(text.str(), '\n', problem);
    if (!script) {
        error = file;
        error += ":" + std::to_string(problem.line) + ": " + problem.what;
        return false;
    }
    input = std::move(*script);
    return true;
}

}  // namespace

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string& error)
{
    RunOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--summary") {
            options.summary = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        static constexpr std::string_view valueOptions[] = {
            "--frames", "--clock", "--dt", "--title-key", "--input", "--shot", "--state", "--title-text"};
        if (std::find(std::begin(valueOptions), std::end(valueOptions), option) == std::end(valueOptions)) {
            error = "unknown option '" + option + "'";
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        FrameOutput output;
        if (option == "--frames") {
            if (!parseInt(value, options.frames) || options.frames < 1) {
                error = "--frames needs a whole number from 1 up, not '" + value + "'";
                return std::nullopt;
            }
        } else if (option == "--clock") {
            if (!parseSeconds(value, options.clock) || options.clock < 0 || options.clock >= SECONDS_PER_DAY) {
                error = "--clock needs seconds since midnight (0 to under 86400), not '" + value + "'";
                return std::nullopt;
            }
        } else if (option == "--dt") {
            if (!parseSeconds(value, options.dt) || options.dt <= 0 || options.dt > SECONDS_PER_DAY) {
                error = "--dt needs a positive number of seconds, not '" + value + "'";
                return std::nullopt;
            }
        } else if (option == "--title-key") {
            auto bytes = titleKeyBytes(value);
            if (!bytes) {
                error = "--title-key needs enter, space or one character, not '" + value + "'";
                return std::nullopt;
            }
            options.titleKeyBytes = *bytes;
        } else if (option == "--input") {
            if (!readInputFile(value, options.input, error))
                return std::nullopt;
        } else if (option == "--shot" || option == "--state") {
            if (!parseFrameOutput(value, output)) {
                error = option;
                error += " needs N:FILE or end:FILE, not '" + value + "'";
                return std::nullopt;
            }
            (option == "--shot" ? options.shots : options.states).push_back(output);
        } else {
            options.titleTextFile = value;
        }
    }
    return options;
}

const char* runUsage()
{
    return "usage: brimfrost-run [options]\n"
           "  --frames N            run at most N frames (default 1); the run also stops when the game ends\n"
           "  --clock S             virtual clock at program start, seconds since midnight (default 36000)\n"
           "  --dt S                virtual seconds per frame (default 1/70)\n"
           "  --title-key K         key pressed at the title screen: enter (default), space, or one character\n"
           "  --input FILE          keyboard bytes: lines 'FRAME BYTE...' in hexadecimal, '#' starts a comment\n"
           "  --shot N:FILE.png     the screen as a PNG right after frame N (repeatable; N may be 'end')\n"
           "  --state N:FILE.json   the game state right after frame N (repeatable; N may be 'end')\n"
           "  --title-text FILE     the text screen as the title left it\n"
           "  --summary             one JSON line on standard output at exit\n";
}

}  // namespace bf
