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
//
// The outputs a command line asks for (at most four) are then written as a run that stopped at
// its frame limit writes them, into a scratch folder under names of the fuzzer's own, through a
// disk with room for (n^3 * 16) bytes, n the first byte's upper six bits (63: room for all):
// every file there is whole, old or new, no temporary file is left beside them, and each output
// not written is one line.
#include "brimfrost-run/run_options.h"
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/files/output_file.h"
#include "host/headless/headless_host.h"
#include "host/headless/key_script.h"
#include "machine/machine.h"
#include "run_outputs.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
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

constexpr std::size_t MOST_OUTPUTS = 4;
constexpr int ROOM_FOR_ALL = 63;
constexpr std::string_view OLD_CONTENTS = "the file before the run\n";
constexpr std::string_view PNG_END = "IEND\xAE\x42\x60\x82";

// A folder of the input's own in the temporary folder, removed with whatever is in it when the
// input is done.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "brimfrost-run-input-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            fail("no scratch folder");
        path_ = name;
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// What a whole output of each kind looks like.
enum Kind { shot = 1, state = 2, title = 4 };

bool whole(const std::string& text, int kinds, const std::string& titleText)
{
    return ((kinds & shot) != 0 && text.size() > PNG_END.size() && text.compare(1, 3, "PNG") == 0 &&
               endsWith(text, PNG_END)) ||
        ((kinds & state) != 0 && text.size() > 2 && text.front() == '{' && endsWith(text, "}\n")) ||
        ((kinds & title) != 0 && text == titleText);
}

void fuzzOutputs(const bf::RunOptions& options, int roomByte)
{
    const std::size_t count = options.outputs.shots.size() + options.outputs.states.size() +
        (options.titleTextFile ? 1 : 0) + (options.outputs.route ? 1 : 0);
    if (count == 0 || count > MOST_OUTPUTS)
        return;
    const ScratchFolder scratch;
    const std::filesystem::path& folder = scratch.path();

    // No name from the input reaches the file system: each one becomes a name of the fuzzer's own,
    // and every other one of those holds a file before the run.
    std::map<std::string, std::string> local;
    std::map<std::string, int> kinds;
    std::set<std::string> reached;
    const auto rename = [&](std::string& file, Kind kind, int frame) {
        const auto [at, added] = local.try_emplace(file, (folder / ("o" + std::to_string(local.size()))).string());
        file = at->second;
        kinds[file] |= kind;
        if (frame <= options.frames)
            reached.insert(file);
    };
    bf::OutputOptions outputs = options.outputs;
    for (bf::FrameOutput& output : outputs.shots)
        rename(output.file, shot, output.atEnd ? 0 : output.frame);
    for (bf::FrameOutput& output : outputs.states)
        rename(output.file, state, output.atEnd ? 0 : output.frame);
    if (outputs.route)
        rename(*outputs.route, shot, 0);
    std::string titleFile = options.titleTextFile.value_or("");
    if (options.titleTextFile)
        rename(titleFile, title, 0);
    // The names end in 0 to 3: o1 and o3 are there before.
    std::set<std::string> before;
    for (const auto& [given, file] : local)
        if (file.back() == '1' || file.back() == '3') {
            std::ofstream(file, std::ios::binary) << OLD_CONTENTS;
            before.insert(file);
        }

    static bf::HeadlessHost host;
    static bf::Machine machine(host);
    static const std::unique_ptr<bf::GameState> gameState = std::make_unique<bf::GameState>();
    const std::string titleText = std::string(25, 'T').append("\n");
    std::ostringstream lines;
    std::ostringstream summary;
    std::streambuf* const errors = std::cerr.rdbuf(lines.rdbuf());
    std::streambuf* const standardOutput = std::cout.rdbuf(summary.rdbuf());
    bf::FullOutputChannel disk(roomByte == ROOM_FOR_ALL ? std::numeric_limits<std::size_t>::max()
                                                        : std::size_t(roomByte * roomByte * roomByte) * 16);
    bf::RunOutputs writer("brimfrost-run", outputs, disk);
    if (options.titleTextFile)
        writer.writeFile(titleFile, titleText);
    std::set<int> frames;
    int unreached = 0;
    for (const auto* list : {&outputs.shots, &outputs.states})
        for (const bf::FrameOutput& output : *list) {
            if (!output.atEnd && output.frame <= options.frames)
                frames.insert(output.frame);
            unreached += !output.atEnd && output.frame > options.frames ? 1 : 0;
        }
    for (const int frame : frames)
        writer.afterFrame(frame, *gameState, machine);
    writer.atEnd(bf::GameProgress{options.frames, false}, *gameState, machine);
    std::cerr.rdbuf(errors);
    std::cout.rdbuf(standardOutput);

    std::set<std::string> named;
    std::istringstream reported(lines.str());
    int failures = 0;
    int notReached = 0;
    for (std::string line; std::getline(reported, line);) {
        const auto cause = line.find(": cannot be written: ");
        const bool late = endsWith(line, "; not written");
        if (line.rfind("brimfrost-run: ", 0) != 0 || (cause == std::string::npos && !late))
            fail("an output's line is not one of the runner's:", line);
        if (cause != std::string::npos) {
            named.insert(line.substr(15, cause - 15));
            ++failures;
        }
        notReached += late ? 1 : 0;
    }
    if (writer.failed() != (failures > 0) || (roomByte == ROOM_FOR_ALL && failures > 0))
        fail("outputs failed without a line, or with room for all:", lines.str());
    if (notReached != unreached)
        fail("an output of a frame never reached without its line, or one too many:", lines.str());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!kinds.contains(entry.path().string()))
            fail("a file was left beside the outputs:", entry.path().string());
    for (const auto& [file, kind] : kinds) {
        const bool exists = std::filesystem::exists(file);
        const std::string text = exists ? fileText(file) : std::string();
        const bool old = before.contains(file) && text == OLD_CONTENTS;
        if (exists && !old && !whole(text, kind, titleText))
            fail("an output was left neither as it was nor whole:", file);
        if (reached.contains(file) && !named.contains(file) && (old || !exists))
            fail("an output was not written and no line says so:", file);
        if (!reached.contains(file) && exists && !old)
            fail("an output of a frame never reached was written:", file);
    }
}

void fuzzOptions(std::span<const uint8_t> input, int roomByte)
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
    fuzzOutputs(*options, roomByte);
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
        fuzzOptions(rest, data[0] >> 2);
    return 0;
}
