/*
 * Turns the --shot, --state, --route and --summary options into files and a summary line.
 * takeOutputOption checks one option at a time and collects it in OutputOptions, which RunOutputs
 * then owns for one run. A run needs afterFrame for each finished frame and then atEnd once: the
 * route is gathered frame by frame but drawn only at the end. Failed writes meet in fail, which
 * sets the flag behind failed() and lets the remaining outputs go ahead.
 */
#include "run_outputs.h"

#include "route_picture.h"
#include "screenshot.h"
#include "state_json.h"

#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/files/input_file.h"
#include "host/files/png_image.h"
#include "machine/machine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace bf {

namespace {

// "N:FILE" or "end:FILE".
bool parseFrameOutput(const std::string& text, FrameOutput& output)
{
    // The first colon splits, so the file name may hold more of them: 12:a:b.png is frame 12 and
    // file a:b.png. An empty file name is refused.
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    const std::string_view when(text.data(), colon);
    output.file = text.substr(colon + 1);
    if (when == "end") {
        output.atEnd = true;
        return true;
    }
    // Frames count from 1, so 0:FILE is refused.
    return parseWholeNumber(when, output.frame) && output.frame >= 1;
}

// A picture goes to a file whose name says it is a PNG, or to a device or a pipe that is there
// (/dev/stdout, a named pipe), which is written as it is.
bool namesAPicture(const std::string& file)
{
    const std::string suffix = ".png";
    // The name must be longer than the suffix, so .png alone does not pass by its name.
    if (file.size() > suffix.size()) {
        std::string end = file.substr(file.size() - suffix.size());
        // The lambda takes unsigned char because tolower is undefined for the negative values a
        // plain char can hold.
        std::transform(
            end.begin(), end.end(), end.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (end == suffix)
            return true;
    }
    // This form of status does not throw: a path that is missing or cannot be examined yields a
    // type that matches none below.
    std::error_code error;
    const auto type = std::filesystem::status(file, error).type();
    return type == std::filesystem::file_type::character || type == std::filesystem::file_type::block ||
        type == std::filesystem::file_type::fifo;
}

}  // namespace

bool takeOutputOption(const GivenOption& option, OutputOptions& outputs, std::string& error)
{
    // False with an empty error means that the option is not one of these, so text left from an
    // earlier call must go first.
    error.clear();
    if (option.name == "--summary") {
        outputs.summary = true;
        return true;
    }
    if (option.name == "--route") {
        if (outputs.route) {
            error = "--route can be given once";
            return false;
        }
        if (!namesAPicture(option.value)) {
            error = "--route needs a FILE ending in .png, not '" + quotedInput(option.value) + "'";
            return false;
        }
        outputs.route = option.value;
        return true;
    }
    if (option.name != "--shot" && option.name != "--state")
        return false;
    FrameOutput output;
    if (!parseFrameOutput(option.value, output)) {
        error = option.name;
        error += " needs N:FILE or end:FILE, not '" + quotedInput(option.value) + "'";
        return false;
    }
    if (option.name == "--shot" && !namesAPicture(output.file)) {
        error = "--shot needs a FILE ending in .png, not '" + quotedInput(output.file) + "'";
        return false;
    }
    (option.name == "--shot" ? outputs.shots : outputs.states).push_back(std::move(output));
    return true;
}

// route_ is built from the member options_, because the parameter has been moved from by then.
// This relies on options_ being declared before route_.
RunOutputs::RunOutputs(std::string program, OutputOptions options, OutputChannel& channel) :
    program_(std::move(program)),
    options_(std::move(options)),
    channel_(channel),
    route_(options_.route ? std::make_unique<RouteTrace>() : nullptr)
{
}

// Defined here, where RouteTrace is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
RunOutputs::~RunOutputs() = default;

void RunOutputs::afterFrame(int frame, const GameState& state, const Machine& machine)
{
    if (route_)
        route_->afterFrame(frame, state);
    for (const FrameOutput& shot : options_.shots)
        if (!shot.atEnd && shot.frame == frame)
            write(shot, state, machine, frame, false);
    for (const FrameOutput& file : options_.states)
        if (!file.atEnd && file.frame == frame)
            write(file, state, machine, frame, true);
}

void RunOutputs::atEnd(const GameProgress& progress, const GameState& state, const Machine& machine)
{
    // The end outputs carry the number of completed frames, which is 0 when the run stopped before
    // its first.
    for (const FrameOutput& shot : options_.shots)
        if (shot.atEnd)
            write(shot, state, machine, progress.framesCompleted, false);
    for (const FrameOutput& file : options_.states)
        if (file.atEnd)
            write(file, state, machine, progress.framesCompleted, true);
    if (route_)
        writeRoute(state);
    const std::string ended = progress.framesCompleted == 0
        ? "the run ended before its first frame"
        : "the run ended after frame " + std::to_string(progress.framesCompleted);
    // These lines bypass fail, so failed_ stays as it was. In a run of 320 frames, --shot
    // 500:a.png is reported here, while one for frame 320 belonged to afterFrame.
    for (const auto& [option, outputs] : {std::pair{"--shot", &options_.shots}, std::pair{"--state", &options_.states}})
        for (const FrameOutput& output : *outputs)
            if (!output.atEnd && output.frame > progress.framesCompleted)
                std::cerr << program_ << ": " << option << ' ' << output.frame << ':' << output.file << ": " << ended
                          << "; not written\n";
    if (!options_.summary)
        return;
    nlohmann::ordered_json line;
    line["frames"] = progress.framesCompleted;
    line["outcome"] = !progress.ended ? "running" : gameWon(state) ? "won" : "lost";
    line["kills"] = state.kills;
    line["health"] = state.health;
    // A run stopped while the game was still going has no closing message; the key stays, with a
    // JSON null.
    line["message"] = progress.ended ? nlohmann::ordered_json(closingMessage(state)) : nullptr;
    line["tones"] = machine.tonesRequested();
    std::cout << line.dump() << '\n';
}

void RunOutputs::write(
    const FrameOutput& output, const GameState& state, const Machine& machine, int frame, bool isState)
{
    if (!isState) {
        std::vector<uint8_t> png;
        std::string problem;
        if (!screenshotPng(machine.videoMemory(), png, problem))
            fail(escapedInput(output.file) + ": " + problem);
        else if (!writeOutputFile(output.file, png, problem, channel_))
            fail(problem);
        return;
    }
    // Screen characters above 127 are code page 437, not UTF-8: they go out replaced.
    writeFile(output.file,
        stateJson(state, machine.console(), frame)
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
            '\n');
}

// Needs route_ to be set, which atEnd checks. options_.route then holds a value too, since the
// constructor makes route_ only in that case.
void RunOutputs::writeRoute(const GameState& state)
{
    std::vector<uint8_t> png;
    std::string problem;
    if (!encodePng(RouteTrace::WIDTH, RouteTrace::HEIGHT, route_->picture(state), routePalette(), png, problem))
        fail(escapedInput(*options_.route) + ": " + problem);
    else if (!writeOutputFile(*options_.route, png, problem, channel_))
        fail(problem);
}

void RunOutputs::writeFile(const std::string& file, const std::string& contents)
{
    std::string problem;
    const std::span bytes(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    if (!writeOutputFile(file, bytes, problem, channel_))
        fail(problem);
}

void RunOutputs::fail(const std::string& error)
{
    std::cerr << program_ << ": " << error << '\n';
    failed_ = true;
}

int exitAfterStandardOutput(const std::string& program, int status)
{
    // Cleared so that a number left by an earlier call is not given as the reason. If it is still
    // 0 after a failure, the message names no reason.
    errno = 0;
    std::cout.flush();
    // std::cout writes through stdio's stdout, whose buffer holds what has not yet reached the file.
    if (std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return status;
    // Saved before the writes to std::cerr, which may change errno.
    const int error = errno;
    std::cerr << program << ": standard output: cannot be written"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    return 1;
}

}  // namespace bf
