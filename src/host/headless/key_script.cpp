#include "host/headless/key_script.h"

#include "host/files/input_file.h"
#include "machine/system_keyboard.h"

#include <charconv>

namespace bf {

namespace {

constexpr uint8_t LEFT_SHIFT = 0x2A;
constexpr uint8_t RELEASE = 0x80;
// A title key that names no character.
constexpr char NO_KEY = '\0';

// What separates the words of a line: the blanks of the C locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next word of `line` from `at` on, and `at` moved past it; empty at the end of the line.
std::string_view nextWord(std::string_view line, std::size_t& at)
{
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    return line.substr(start, at - start);
}

bool parseFrame(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseByte(std::string_view word, uint8_t& value)
{
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value, 16);
    return ec == std::errc() && ptr == end && word.size() <= 2;
}

// One line: its frame, and its bytes handed to takeByte one by one; frame 0 for a line with
// nothing but blanks or a comment.
template <class TakeByte>
bool parseLine(std::string_view line, int previousFrame, int& frame, std::string& problem, TakeByte&& takeByte)
{
    line = line.substr(0, line.find('#'));
    std::size_t at = 0;
    std::string_view word = nextWord(line, at);
    if (word.empty()) {
        frame = 0;
        return true;
    }
    if (!parseFrame(word, frame) || frame < 1) {
        problem = "frame number '" + quotedInput(word) + "' must be a whole number from 1 to 2147483647";
        return false;
    }
    if (frame < previousFrame) {
        problem = "frame " + quotedInput(word) + " comes after frame " + std::to_string(previousFrame);
        return false;
    }
    bool bytes = false;
    for (word = nextWord(line, at); !word.empty(); word = nextWord(line, at)) {
        uint8_t value = 0;
        if (!parseByte(word, value)) {
            problem = "'" + quotedInput(word) + "' is not a byte in hexadecimal (00 to FF)";
            return false;
        }
        takeByte(value);
        bytes = true;
    }
    if (!bytes) {
        problem = "frame " + std::to_string(frame) + " has no bytes";
        return false;
    }
    return true;
}

// Reads every line of the script, handing each byte to takeByte(frame, byte) in order; false,
// with the first problem, at a line that is malformed or out of order.
template <class TakeByte>
bool readLines(std::string_view text, char separator, KeyScriptProblem& problem, TakeByte&& takeByte)
{
    int previousFrame = 1;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        int frame = 0;
        if (!parseLine(line, previousFrame, frame, problem.what, [&](uint8_t byte) { takeByte(frame, byte); })) {
            problem.line = lineNumber;
            return false;
        }
        if (frame != 0)
            previousFrame = frame;
    }
    return true;
}

}  // namespace

std::optional<KeyScript> parseKeyScript(std::string_view text, char separator, KeyScriptProblem& problem)
{
    // The first reading counts the frames and the bytes, so that the script takes no more room
    // than it needs however long the text.
    std::size_t frames = 0;
    std::size_t bytes = 0;
    int lastFrame = 0;
    const bool read = readLines(text, separator, problem, [&](int frame, uint8_t) {
        frames += frame != lastFrame ? 1 : 0;
        lastFrame = frame;
        ++bytes;
    });
    if (!read)
        return std::nullopt;
    KeyScript script;
    script.reserve(frames, bytes);
    readLines(text, separator, problem, [&](int frame, uint8_t byte) { script.add(frame, byte); });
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
