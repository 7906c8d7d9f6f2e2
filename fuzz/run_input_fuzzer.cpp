// Fuzzes what brimfrost-run reads before the game starts: its key scripts and its command line.
//
// The input's first byte chooses. Bit 0 clear: the rest is a key script, its lines separated by
// ';' when bit 1 is set (as the web page writes it) or else by newlines. Bit 0 set: the rest is
// the command line, its arguments separated by 00 bytes, then an FF byte and the file that every
// --input reads, then another FF and the file that every --replay reads. No name from the input
// reaches the file system: a file option's value is one of those two files, or a folder when the
// value is empty.
//
// A script that reads must give frames in order, each with bytes, write back to the same script
// and reach the headless host's keyboard whole and in order; one that does not must name a line
// of it. Options that parse must hold values the runner can use; a refusal is one line unless the
// arguments break lines themselves.
#include "brimfrost-run/run_options.h"
#include "host/headless/headless_host.h"
#include "host/headless/key_script.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    std::abort();
}

bool oneLine(const std::string& text) { return !text.empty() && text.find('\n') == std::string::npos; }

std::string scriptText(const std::vector<bf::ScriptedKeys>& script, char separator)
{
    static constexpr std::string_view HEX = "0123456789ABCDEF";
    std::string text;
    for (const bf::ScriptedKeys& entry : script) {
        text += std::to_string(entry.frame);
        for (const uint8_t byte : entry.bytes) {
            text += ' ';
            text += HEX[byte >> 4];
            text += HEX[byte & 0xF];
        }
        text += separator;
    }
    return text;
}

bool sameScript(const std::vector<bf::ScriptedKeys>& a, const std::vector<bf::ScriptedKeys>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const bf::ScriptedKeys& x, const bf::ScriptedKeys& y) { return x.frame == y.frame && x.bytes == y.bytes; });
}

void checkScript(const std::vector<bf::ScriptedKeys>& script, char separator)
{
    int previous = 1;
    std::vector<uint8_t> all;
    for (const bf::ScriptedKeys& entry : script) {
        if (entry.frame < previous || entry.bytes.empty())
            fail("a script read with frames out of order or without bytes");
        previous = entry.frame;
        all.insert(all.end(), entry.bytes.begin(), entry.bytes.end());
    }

    bf::KeyScriptProblem problem;
    const auto again = bf::parseKeyScript(scriptText(script, separator), separator, problem);
    if (!again || !sameScript(*again, script))
        fail("a script read does not read back the same when written out:", problem.what);

    // Each frame's bytes are due from that frame on, and all of them reach the keyboard in order.
    bf::HeadlessHost host(36000.0, 1.0 / 70.0, {}, script);
    std::vector<uint8_t> delivered;
    std::array<uint8_t, 16> bytes{};
    for (const bf::ScriptedKeys& entry : script) {
        host.startFrame(entry.frame);
        for (std::size_t count = host.takeKeyBytes(bytes); count > 0; count = host.takeKeyBytes(bytes))
            delivered.insert(delivered.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    }
    if (delivered != all)
        fail("the headless host delivered other bytes than the script holds");
}

void fuzzKeyScript(std::string_view text, char separator)
{
    bf::KeyScriptProblem problem;
    const auto script = bf::parseKeyScript(text, separator, problem);
    if (script) {
        checkScript(*script, separator);
        return;
    }
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), separator)) + 1;
    if (problem.line < 1 || problem.line > lines || !oneLine(problem.what))
        fail("a refused script names no line of it:", problem.what);
}

// A file that an option reads: a memory file of the fuzzing process, named through
// /proc/self/fd, so that nothing is left behind however the process ends.
class ReadFile {
public:
    explicit ReadFile(const char* name) :
        descriptor_(memfd_create(name, 0)), path_("/proc/self/fd/" + std::to_string(descriptor_))
    {
        if (descriptor_ < 0)
            fail("no memory file for", name);
    }

    // Its path, with `contents` written in it.
    const std::string& holding(std::span<const uint8_t> contents)
    {
        const auto size = static_cast<ssize_t>(contents.size());
        if (ftruncate(descriptor_, 0) != 0 || pwrite(descriptor_, contents.data(), contents.size(), 0) != size)
            fail("cannot write", path_);
        return path_;
    }

private:
    int descriptor_;
    std::string path_;
};

// The part of `bytes` before the first FF, and the rest after it.
std::span<const uint8_t> upToMark(std::span<const uint8_t>& bytes)
{
    const auto mark = std::find(bytes.begin(), bytes.end(), uint8_t{0xFF});
    const auto size = static_cast<std::size_t>(mark - bytes.begin());
    const std::span<const uint8_t> part = bytes.first(size);
    bytes = bytes.subspan(std::min(size + 1, bytes.size()));
    return part;
}

void fuzzOptions(std::span<const uint8_t> input)
{
    static ReadFile inputFile("input");
    static ReadFile replayFile("replay");
    static const std::string folder = std::filesystem::temp_directory_path().string();
    const std::span<const uint8_t> commandLine = upToMark(input);
    const std::span<const uint8_t> inputContents = upToMark(input);
    const std::span<const uint8_t> replayContents = input;

    const std::string line(commandLine.begin(), commandLine.end());
    std::vector<std::string> arguments;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find('\0', start);
        arguments.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    bool readsFolder = false;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        std::string& value = arguments[i + 1];
        if (arguments[i] == "--input" || arguments[i] == "--replay") {
            readsFolder = readsFolder || value.empty();
            value = value.empty()           ? folder
                : arguments[i] == "--input" ? inputFile.holding(inputContents)
                                            : replayFile.holding(replayContents);
        }
    }

    std::string error;
    const auto options = bf::parseRunOptions(arguments, error);
    if (!options) {
        // The error quotes the argument it refuses, line breaks and all.
        const bool breaksLines = line.find('\n') != std::string::npos;
        if (error.empty() || (!breaksLines && !oneLine(error)))
            fail("a refused command line without a one-line error:", error);
        return;
    }
    // A folder is no file: no script, no recording.
    if (readsFolder)
        fail("a folder was read as a file");
    // A replay plays the frames its recording holds, which may be none.
    const int fewestFrames = options->replay && options->replay->completeFrames() == 0 ? 0 : 1;
    if (options->frames < fewestFrames || options->clock < 0 || options->clock >= SECONDS_PER_DAY ||
        !(options->dt > 0) || options->dt > SECONDS_PER_DAY || options->titleKeyBytes.empty())
        fail("options the runner cannot use were taken");
    for (const auto* outputs : {&options->outputs.shots, &options->outputs.states})
        for (const bf::FrameOutput& output : *outputs)
            if ((!output.atEnd && output.frame < 1) || output.file.empty())
                fail("an output with no frame or no file was taken");
    checkScript(options->input, '\n');
    if (options->replay && (!options->replayFile || options->frames > options->replay->completeFrames()))
        fail("a replay that plays frames its recording does not hold");
    if (options->help && bf::runUsage().empty())
        fail("no usage text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return -1;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0)
        fuzzKeyScript(
            std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), (data[0] & 2) != 0 ? ';' : '\n');
    else
        fuzzOptions(rest);
    return 0;
}
