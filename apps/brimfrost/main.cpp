// brimfrost: the game in an SDL2 window, with the runner's screenshots, state files and summary
// on request, and a recording of the game for brimfrost-run --replay. After a game's end the
// player may play again in the same window: each game starts afresh, writes the outputs anew and
// is recorded to a file of its own (run.rec, run-2.rec, ...).
#include "desktop_options.h"
#include "icon.h"
#include "run_outputs.h"
#include "settings_file.h"
#include "window_replay.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/files/input_file.h"
#include "host/files/output_file.h"
#include "host/replay/recording_host.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifndef BRIMFROST_VERSION
#define BRIMFROST_VERSION "unknown"
#endif

namespace {

constexpr int EXIT_BAD_USAGE = 2;

// The recording of the game-th game: the file given for the first, and beside it the same name
// numbered for the next ones ("run.rec", "run-2.rec", "run-3.rec"). A device or a pipe given
// takes every game in turn, as a file made beside it (/dev/null-2) would be nobody's.
std::string recordingFile(const std::string& given, int game)
{
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::status(given, unknown);
    if (game == 1 || (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)))
        return given;
    std::filesystem::path path(given);
    path.replace_filename(path.stem().string() + "-" + std::to_string(game) + path.extension().string());
    return path.string();
}

// Whether a file can be made at path, tried as its writing will be: a file made beside it and
// removed again. A device or a pipe there is left alone (opening a pipe waits for its reader).
// One line saying why not, or nothing.
std::string outputProblem(const std::string& path)
{
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::status(path, unknown);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
        return {};
    bf::OutputFile file;
    if (const int error = file.open(path))
        return bf::escapedInput(path) + ": cannot be written: " + std::strerror(error);
    file.discard();
    return {};
}

// Every file the program is asked to write, tried before the window opens, so that a mistyped
// folder costs no game. False, with one line on standard error, at the first that cannot be made.
bool outputsCanBeMade(const bf::DesktopOptions& options)
{
    std::vector<std::string> paths;
    for (const auto* outputs : {&options.outputs.shots, &options.outputs.states})
        for (const bf::FrameOutput& output : *outputs)
            paths.push_back(output.file);
    if (options.outputs.route)
        paths.push_back(*options.outputs.route);
    if (options.recordFile)
        paths.push_back(*options.recordFile);
    for (const std::string& path : paths) {
        const std::string problem = outputProblem(path);
        if (!problem.empty()) {
            std::cerr << "brimfrost: " << problem << '\n';
            return false;
        }
    }
    return true;
}

// How a game in the window came out.
struct Played {
    int status = 0;          // the program's exit status so far
    bool playAgain = false;  // the game ended and the player chose to play again
};

// One whole game, frame after frame, until it ends or the window is closed; a recording and the
// outputs are written after each frame. A new GameState and Machine each, so that every game
// starts as on a fresh start.
class Play : public bf::FrameObserver {
public:
    Play(bf::SdlHost& window, const bf::DesktopOptions& options, int game) :
        window_(window),
        options_(options),
        game_(game),
        state_(std::make_unique<bf::GameState>()),
        outputs_("brimfrost", options.outputs)
    {
    }

    Played play()
    {
        bf::Host* host = &window_;
        if (options_.recordFile) {
            std::string problem;
            recorder_ = bf::RecordingHost::open(window_, recordingFile(*options_.recordFile, game_), problem);
            if (!recorder_) {
                std::cerr << "brimfrost: " << problem << '\n';
                return {1};
            }
            host = recorder_.get();
        }
        bf::Machine machine(*host);
        machine_ = &machine;
        try {
            progress_ = bf::runGame(*state_, machine, *this);
        } catch (const bf::WindowClosed&) {
            // Closed during a wait: the run stands as it was after its last complete frame.
            progress_.ended = false;
        } catch (const bf::RunError& error) {
            std::cerr << "brimfrost: " << error.what() << '\n';
            return {1};
        }
        if (recorder_) {
            recorder_->endRun(progress_.ended);
            if (recorder_->failed())
                outputs_.fail(recorder_->problem());
        }
        outputs_.atEnd(progress_, *state_, machine);
        const int status = outputs_.failed() ? 1 : 0;
        // The machine still holds the picture the window keeps.
        if (!progress_.ended)
            return {status};
        return {status, window_.waitAfterEnd() == bf::EndChoice::playAgain};
    }

    bool beforeFrame(int) override { return !window_.windowClosed(); }

    void afterFrame(int frame) override
    {
        progress_.framesCompleted = frame;
        if (recorder_)
            recorder_->endFrame(frame);
        outputs_.afterFrame(frame, *state_, *machine_);
    }

private:
    bf::SdlHost& window_;
    const bf::DesktopOptions& options_;
    int game_;
    std::unique_ptr<bf::RecordingHost> recorder_;
    bf::Machine* machine_ = nullptr;
    std::unique_ptr<bf::GameState> state_;
    bf::GameProgress progress_;
    bf::RunOutputs outputs_;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto options = bf::parseDesktopOptions(arguments, error);
    if (!options) {
        std::cerr << "brimfrost: " << error << '\n';
        return EXIT_BAD_USAGE;
    }
    if (options->help) {
        std::cout << bf::desktopUsage();
        return bf::exitAfterStandardOutput("brimfrost", 0);
    }
    if (options->version) {
        std::cout << "brimfrost " << BRIMFROST_VERSION << '\n';
        return bf::exitAfterStandardOutput("brimfrost", 0);
    }

    // A recording that cannot be played is said before a window opens.
    bf::Recording recording;
    if (options->replayFile && !bf::readRecording(*options->replayFile, recording, error)) {
        std::cerr << "brimfrost: " << error << '\n';
        return EXIT_BAD_USAGE;
    }

    // The settings file, then the command line over it.
    bf::Settings settings = bf::defaultSettings();
    bf::SettingsFile settingsFile;
    std::vector<std::string> problems;
    const bool settingsRead = bf::loadSettings(options->configFile, settings, settingsFile, problems);
    for (const std::string& problem : problems)
        std::cerr << "brimfrost: " << problem << '\n';
    if (!settingsRead)
        return EXIT_BAD_USAGE;
    settings = bf::settingsInForce(settings, options->given);
    if (options->printConfig) {
        std::cout << bf::settingsText(settings);
        return bf::exitAfterStandardOutput("brimfrost", 0);
    }
    if (!outputsCanBeMade(*options))
        return 1;
    options->host = bf::hostSettings(settings, options->host.mute);
    std::string problem;
    if (!bf::makeSettingsFile(settingsFile, problem))
        std::cerr << "brimfrost: the settings file cannot be made, " << problem << '\n';

    const std::vector<uint8_t> icon = bf::iconPicture();
    options->host.window.icon = icon;
    options->host.window.iconSize = bf::ICON_SIZE;
    std::string whyNot;
    std::unique_ptr<bf::SdlHost> host = bf::SdlHost::create(options->host, whyNot);
    if (!host) {
        std::replace(whyNot.begin(), whyNot.end(), '\n', ' ');
        std::cerr << "brimfrost: there is no display to open a window on (SDL: " << whyNot
                  << "); brimfrost-run plays the game headless, see the README\n";
        return 1;
    }
    if (host->silent())
        std::cerr << "brimfrost: no sound device; the game plays silently\n";
    int status = 0;
    int game = 1;
    bool playAgain = true;
    if (options->replayFile) {
        // A game taken over from the replay is the first recorded; the next plays on from the title.
        const bf::ReplayOutcome replayed = bf::playReplayInWindow(*host, *options, recording);
        status = replayed.status;
        playAgain = replayed.playAgain;
        ++game;
    }
    for (; playAgain; ++game) {
        const Played played = Play(*host, *options, game).play();
        status = std::max(status, played.status);
        playAgain = played.playAgain;
    }
    settings.fullscreen = host->fullscreen();
    settings.windowSize = host->windowedSize();
    if (!bf::rememberWindow(settingsFile, settings, problem))
        std::cerr << "brimfrost: the window is not remembered, " << problem << '\n';
    return bf::exitAfterStandardOutput("brimfrost", status);
}
