#include "run_options.h"

#include "machine/system_keyboard.h"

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

constexpr uint8_t LEFT_SHIFT = 0x2A;
constexpr uint8_t RELEASE = 0x80;
// A title key that names no character.
constexpr char NO_KEY = '\0';

// One line of the input file: "FRAME BYTE...", '#' starting a comment.
bool parseInputLine(const std::string& line, int previousFrame, ScriptedKeys& entry, std::string& problem)
{
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    if (!(in >> word)) {
        entry.frame = 0;
        return true;
    }
    if (!parseInt(word, entry.frame) || entry.frame < 1) {
        problem = "frame number '" + word + "' is not a whole number from 1 up";
        return false;
    }
    if (entry.frame < previousFrame) {
        problem = "frame " + word + " comes after frame " + std::to_string(previousFrame);
        return false;
    }
    while (in >> word) {
        unsigned value = 0;
        const char* end = word.data() + word.size();
        auto [ptr, ec] = std::from_chars(word.data(), end, value, 16);
        if (ec != std::errc() || ptr != end || word.size() > 2) {
            problem = "'" + word + "' is not a byte in hexadecimal (00 to FF)";
            return false;
        }
        entry.bytes.push_back(static_cast<uint8_t>(value));
    }
    if (entry.bytes.empty()) {
        problem = "frame " + std::to_string(entry.frame) + " has no bytes";
        return false;
    }
    return true;
}

bool readInputFile(const std::string& file, std::vector<ScriptedKeys>& input, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    int previousFrame = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        ScriptedKeys entry;
        std::string problem;
        if (!parseInputLine(line, previousFrame, entry, problem)) {
            error = file;
            error += ":" + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
        if (entry.frame == 0)
            continue;
        previousFrame = entry.frame;
        input.push_back(std::move(entry));
    }
    if (in.bad()) {
        error = file + ": cannot be read";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> titleKeyBytes(const std::string& key)
{
    const char c = key == "enter" ? '\r' : key == "space" ? ' ' : key.size() == 1 ? key[0] : NO_KEY;
    uint8_t code = 0;
    bool shifted = false;
    if (c == NO_KEY || !keyTyping(c, code, shifted))
        return std::nullopt;
    const uint8_t release = uint8_t(code | RELEASE);
    if (shifted)
        return std::vector<uint8_t>{LEFT_SHIFT, code, release, LEFT_SHIFT | RELEASE};
    return std::vector<uint8_t>{code, release};
}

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
