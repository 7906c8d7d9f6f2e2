#include "host/headless/key_script.h"

#include "machine/system_keyboard.h"

#include <charconv>
#include <sstream>

namespace bf {

namespace {

constexpr uint8_t LEFT_SHIFT = 0x2A;
constexpr uint8_t RELEASE = 0x80;
// A title key that names no character.
constexpr char NO_KEY = '\0';

bool parseFrame(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// One line; a line with nothing but a comment or blanks gives frame 0.
bool parseLine(std::string_view line, int previousFrame, ScriptedKeys& entry, std::string& problem)
{
    std::istringstream in(std::string(line.substr(0, line.find('#'))));
    std::string word;
    if (!(in >> word)) {
        entry.frame = 0;
        return true;
    }
    if (!parseFrame(word, entry.frame) || entry.frame < 1) {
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

}  // namespace

std::optional<std::vector<ScriptedKeys>> parseKeyScript(
    std::string_view text, char separator, KeyScriptProblem& problem)
{
    std::vector<ScriptedKeys> script;
    int previousFrame = 1;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        ScriptedKeys entry;
        if (!parseLine(line, previousFrame, entry, problem.what)) {
            problem.line = lineNumber;
            return std::nullopt;
        }
        if (entry.frame == 0)
            continue;
        previousFrame = entry.frame;
        script.push_back(std::move(entry));
    }
    return script;
}

std::optional<std::vector<uint8_t>> titleKeyBytes(std::string_view key)
{
    const char c = key == "enter" ? '\r' : key == "space" ? ' ' : key.size() == 1 ? key[0] : NO_KEY;
    uint8_t code = 0;
    bool shifted = false;
    if (c == NO_KEY || !keyTyping(c, code, shifted))
        return std::nullopt;
    const auto release = static_cast<uint8_t>(code | RELEASE);
    if (shifted)
        return std::vector<uint8_t>{LEFT_SHIFT, code, release, LEFT_SHIFT | RELEASE};
    return std::vector<uint8_t>{code, release};
}

}  // namespace bf
