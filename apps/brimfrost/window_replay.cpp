#include "window_replay.h"

#include "run_outputs.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/files/input_file.h"
#include "host/replay/recording_host.h"
#include "host/replay/replay_timeline.h"
#include "host/replay/takeover_host.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace bf {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double SEEK_SECONDS = 5.0;
// The speeds are powers of two, from 1/4 to 16 times the recorded pace.
constexpr int SLOWEST = -2;
constexpr int FASTEST = 4;
// A replay this far behind its pace (a slow machine, a wait in the background) takes the pace up
// from where it is rather than hurrying to catch up.
constexpr auto MOST_BEHIND = std::chrono::milliseconds(250);
// Faster than the recorded pace, a picture this late is not shown: the window shows at most 240
// pictures a second, and the game would otherwise fall behind its speed.
constexpr auto LATE_PICTURE = std::chrono::milliseconds(10);
// The longest wait in one go while keeping the pace, and while paused, so that the window's
// events are taken in soon.
constexpr auto PACE_WAIT = std::chrono::milliseconds(20);
constexpr auto PAUSED_WAIT = std::chrono::milliseconds(100);
// Checkpoints are played in slices this long while the replay stands still, and in the waits for
// its pace that are longer than the margin, so that its keys and pictures are never kept waiting.
constexpr auto CHECKPOINT_SLICE = std::chrono::milliseconds(40);
constexpr auto CHECKPOINT_MARGIN = std::chrono::milliseconds(2);
// Checkpoints stand this many recorded seconds apart, or farther in a long recording, so that
// there are never more than so many (a game's state and machine are some 250 KB).
constexpr double LEAST_CHECKPOINT_SECONDS = 10.0;
constexpr double MOST_CHECKPOINTS = 32.0;
// The title bar follows a playing replay this often.
constexpr auto STATUS_INTERVAL = std::chrono::milliseconds(100);
// A reading this much before the one before it came after midnight.
constexpr double HALF_DAY = DAY_SECONDS / 2.0;

// Minutes, seconds and tenths: 1:05.2.
std::string clockText(double seconds)
{
    const auto tenths = static_cast<long>(std::max(0.0, seconds) * 10);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

std::string speedText(int power)
{
    return power >= 0 ? std::to_string(1 << power) + "x" : "1/" + std::to_string(1 << -power) + "x";
}

// The releases of every key the game holds, so that a game taken over holds only the keys the
// player presses from then on, as when the window loses the focus.
std::vector<uint8_t> releasesOf(const GameState& state)
{
    constexpr int RELEASE = 0x80;
    std::vector<uint8_t> releases;
    for (int code = 1; code < RELEASE; ++code)
        if (state.KeyTable[code] != 0)
            releases.push_back(static_cast<uint8_t>(code | RELEASE));
    return releases;
}

class WindowReplay;

// The host one game of the replay is played over. Its clock readings and keys come from its own
// replay of the recording; its pictures, tone and idling reach the window only while it is the
// game shown, and the others (checkpoints) play unseen.
class GameHost : public Host {
public:
    GameHost(WindowReplay& owner, const Recording& recording) : owner_(owner), replay_(recording, *this) { }

    void show() { shown_ = true; }
    ReplayHost& replay() { return replay_; }
    // The recording's next reading, noted.
    float recordedClock();
    float lastReading() const { return lastReading_; }
    // From the game's first reading to its last, across midnight.
    double recordedSeconds() const { return recordedSeconds_; }

    float clock() override;
    void tone(int frequency, int ticks) override;
    void present(const Screen& screen) override;
    void idle() override;
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

private:
    WindowReplay& owner_;
    ReplayHost replay_;
    bool shown_ = false;
    float lastReading_ = 0;
    bool hasReading_ = false;
    double recordedSeconds_ = 0;
};

// One game of the replay and how far it has come.
struct ReplayedGame {
    ReplayedGame(WindowReplay& owner, const Recording& recording) :
        host(std::make_unique<GameHost>(owner, recording)), machine(std::make_unique<Machine>(*host))
    {
    }
    ReplayedGame(const ReplayedGame&) = delete;
    ReplayedGame& operator=(const ReplayedGame&) = delete;

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    std::unique_ptr<GameHost> host;
    std::unique_ptr<Machine> machine;
    GameProgress progress;
    bool started = false;  // start-up has run
};

// Plays a checkpoint on unseen up to its frame, or until a moment.
class CheckpointSlice : public FrameObserver {
public:
    CheckpointSlice(ReplayedGame& game, int lastFrame, Clock::time_point until) :
        game_(game), lastFrame_(lastFrame), until_(until)
    {
    }
    bool beforeFrame(int frame) override { return frame <= lastFrame_ && Clock::now() < until_; }
    void afterFrame(int frame) override
    {
        game_.progress.framesCompleted = frame;
        game_.host->replay().endFrame(frame);
    }

private:
    ReplayedGame& game_;
    int lastFrame_;
    Clock::time_point until_;
};

// The replay: the frame loop's observer over the game shown, and what its host passes on to the
// window. Until it is taken over, the recording's readings and keys drive the game and the window
// shows its pictures at their recorded time (or none, at full speed, while seeking); after, the
// player's keys and the real clock do, recorded.
//
// Seeking back goes on from the latest checkpoint before the frame sought, else from the start:
// checkpoints are games stopped at frames some seconds apart behind the frame shown, played
// unseen in the time the replay waits anyway (for its pace, or paused). The game is
// deterministic, so a game replayed up to a frame stands as the shown one did there.
class WindowReplay : public FrameObserver {
public:
    WindowReplay(SdlHost& window, const DesktopOptions& options, const Recording& recording) :
        window_(window),
        options_(options),
        recording_(recording),
        timeline_(recording),
        checkpointSeconds_(std::max(LEAST_CHECKPOINT_SECONDS, timeline_.length() / MOST_CHECKPOINTS)),
        file_(options.replayFile.value_or("")),
        outputs_("brimfrost", options.outputs)
    {
    }

    ReplayOutcome play();

    // The shown game's host services.
    float clock();
    void tone(int frequency, int ticks);
    void present(const Screen& screen);
    void idle();
    std::size_t takeKeyBytes(std::span<uint8_t> bytes);

    bool beforeFrame(int frame) override;
    void afterFrame(int frame) override;

private:
    std::unique_ptr<ReplayedGame> newGame() { return std::make_unique<ReplayedGame>(*this, recording_); }
    // The game to show after a seek back: the latest checkpoint at or before the frame sought,
    // else a new one. The game shown before stays until the window has shown another picture,
    // since the window may draw its screen again until then.
    void seekBack();
    void showGame(std::unique_ptr<ReplayedGame> game);
    // Plays checkpoints on until `until`; false when there is none to play.
    bool playCheckpoints(Clock::time_point until);
    // Whether the frame under way plays unseen: up to a seek's frame, or into a recording's stop.
    bool unseen() const { return finishing_ || (seekTo_ > 0 && playing_ <= seekTo_); }
    int framesShown() const { return game_->progress.framesCompleted; }
    // The frame seeking counts from: the one sought, until it is reached, else the last shown.
    int position() const { return restart_ || seekTo_ > framesShown() ? seekTo_ : framesShown(); }
    void takeReplayKeys();
    bool takeOver(int frame);
    // Waits, playing checkpoints meanwhile, while the replay stands still.
    void standStill();
    void waitAtEnd();
    // Waits until the recorded time of the game's last reading has come at the speed chosen;
    // false when it had passed long before.
    bool keepPace();
    void restartPace();
    double speed() const { return std::ldexp(1.0, speed_); }
    void showStatus(bool now, bool atEnd = false);

    SdlHost& window_;
    const DesktopOptions& options_;
    const Recording& recording_;
    const ReplayTimeline timeline_;
    const double checkpointSeconds_;
    const std::string file_;
    RunOutputs outputs_;

    std::unique_ptr<ReplayedGame> game_;
    std::unique_ptr<ReplayedGame> previous_;
    bool shownThisGame_ = false;
    // Checkpoints by frame, and the one being played up to its frame.
    std::vector<std::unique_ptr<ReplayedGame>> checkpoints_;
    std::unique_ptr<ReplayedGame> building_;
    int buildingTo_ = 0;
    bool checkpointsFailed_ = false;
    // Once taken over: the live host and the recording around it.
    std::unique_ptr<TakeOverHost> live_;
    std::unique_ptr<RecordingHost> recorder_;

    int playing_ = 0;         // the frame under way; 0 in start-up and the title
    int seekTo_ = 0;          // frames up to this one play unseen
    bool caughtUp_ = true;    // the frame sought has been shown
    bool restart_ = false;    // a seek back: the game stops for another
    bool finishing_ = false;  // playing unseen into where a stopped recording stops
    bool paused_ = false;
    int steps_ = 0;  // frames to play while paused
    bool takeOverWanted_ = false;
    bool quit_ = false;
    int speed_ = 0;  // its power of two

    // The pace: the recorded seconds and the window's time when it was last taken up.
    double paceSeconds_ = 0;
    Clock::time_point paceStart_{};
    Clock::time_point lastStatus_{};
};

float GameHost::recordedClock()
{
    const float reading = replay_.clock();
    if (hasReading_) {
        double passed = double{reading} - lastReading_;
        if (passed < -HALF_DAY)
            passed += DAY_SECONDS;
        recordedSeconds_ += std::max(0.0, passed);
    }
    hasReading_ = true;
    lastReading_ = reading;
    return reading;
}

float GameHost::clock() { return shown_ ? owner_.clock() : recordedClock(); }

void GameHost::tone(int frequency, int ticks)
{
    if (shown_)
        owner_.tone(frequency, ticks);
}

void GameHost::present(const Screen& screen)
{
    if (shown_)
        owner_.present(screen);
}

void GameHost::idle()
{
    if (shown_)
        owner_.idle();
}

std::size_t GameHost::takeKeyBytes(std::span<uint8_t> bytes)
{
    return shown_ ? owner_.takeKeyBytes(bytes) : replay_.takeKeyBytes(bytes);
}

ReplayOutcome WindowReplay::play()
{
    window_.takeReplayKeys(true);
    showGame(newGame());
    bool closedInAWait = false;
    for (;;) {
        ReplayedGame& game = *game_;
        try {
            if (!game.started) {
                game.started = true;
                game.progress = runGame(*game.state, *game.machine, *this);
            } else {
                playFrames(*game.state, *game.machine, *this, game.progress);
            }
            if (!restart_ && !recorder_ && !game.progress.ended &&
                game.progress.framesCompleted == recording_.completeFrames() &&
                game.host->replay().stoppedAfterItsLastFrame()) {
                // As brimfrost-run does: the replay plays on into where the recorded run was
                // stopped in the middle of a frame, and stops there.
                finishing_ = true;
                playFrames(*game.state, *game.machine, *this, game.progress);
            }
        } catch (const WindowClosed&) {
            closedInAWait = true;
            game.progress.ended = false;
        } catch (const ReplayStop& stop) {
            if (stop.reason == ReplayStop::Reason::diverged) {
                std::cerr << "brimfrost: " << escapedInput(file_) << ": " << stop.what() << '\n';
                return {1};
            }
            game.progress.ended = false;
        } catch (const RunError& error) {
            std::cerr << "brimfrost: " << error.what() << '\n';
            return {1};
        }
        if (!restart_ && !recorder_ && !closedInAWait && game.progress.ended)
            waitAtEnd();
        if (!restart_)
            break;
        seekBack();
    }

    const ReplayedGame& game = *game_;
    // Closed in the middle of a wait, the run stands after its last complete frame, short of
    // the recording's end: there is nothing to check.
    if (!recorder_ && !closedInAWait) {
        const std::string difference = game.host->replay().endDifference(game.progress.ended);
        if (!difference.empty()) {
            std::cerr << "brimfrost: " << escapedInput(file_) << ": " << difference << '\n';
            return {1};
        }
        if (recording_.ending == Recording::Ending::cutShort && !game.progress.ended &&
            game.progress.framesCompleted == recording_.completeFrames())
            std::cerr << "brimfrost: " << escapedInput(file_) << ": cut short; replayed to its last complete frame, "
                      << recording_.completeFrames() << '\n';
    }
    if (recorder_) {
        recorder_->endRun(game.progress.ended);
        if (recorder_->failed())
            outputs_.fail(recorder_->problem());
    }
    outputs_.atEnd(game.progress, *game.state, *game.machine);
    const int status = outputs_.failed() ? 1 : 0;
    // A game taken over keeps its end on the screen, as every game in the window does.
    if (!recorder_ || !game.progress.ended)
        return {status};
    return {status, window_.waitAfterEnd() == EndChoice::playAgain};
}

void WindowReplay::seekBack()
{
    auto latest = checkpoints_.end();
    for (auto at = checkpoints_.begin(); at != checkpoints_.end(); ++at)
        if ((*at)->progress.framesCompleted <= seekTo_)
            latest = at;
    if (latest == checkpoints_.end()) {
        showGame(newGame());
        return;
    }
    std::unique_ptr<ReplayedGame> checkpoint = std::move(*latest);
    checkpoints_.erase(latest);
    showGame(std::move(checkpoint));
}

void WindowReplay::showGame(std::unique_ptr<ReplayedGame> game)
{
    if (shownThisGame_)
        previous_ = std::move(game_);
    game_ = std::move(game);
    game_->host->show();
    shownThisGame_ = false;
    playing_ = game_->progress.framesCompleted;
    restart_ = false;
    finishing_ = false;
    steps_ = 0;
}

bool WindowReplay::playCheckpoints(Clock::time_point until)
{
    if (checkpointsFailed_)
        return false;
    if (!building_) {
        // The first checkpoint not yet made that the shown game has passed.
        for (int number = 1;; ++number) {
            const int frame = timeline_.frameAfter(0, number * checkpointSeconds_);
            if (frame > framesShown() || frame >= timeline_.frames())
                return false;
            const bool made = std::any_of(checkpoints_.begin(), checkpoints_.end(),
                [&](const auto& checkpoint) { return checkpoint->progress.framesCompleted == frame; });
            if (!made) {
                building_ = newGame();
                buildingTo_ = frame;
                break;
            }
        }
    }
    ReplayedGame& game = *building_;
    try {
        CheckpointSlice slice(game, buildingTo_, until);
        if (!game.started) {
            game.started = true;
            game.progress = runGame(*game.state, *game.machine, slice);
        } else {
            playFrames(*game.state, *game.machine, slice, game.progress);
        }
    } catch (const ReplayStop&) {
        // The shown game played this far: the same game cannot fail on the way. Seeking then
        // replays from the start.
        checkpointsFailed_ = true;
    } catch (const RunError&) {
        checkpointsFailed_ = true;
    }
    if (checkpointsFailed_) {
        building_.reset();
        return false;
    }
    if (game.progress.framesCompleted == buildingTo_) {
        const auto place = std::find_if(checkpoints_.begin(), checkpoints_.end(),
            [&](const auto& checkpoint) { return checkpoint->progress.framesCompleted > buildingTo_; });
        checkpoints_.insert(place, std::move(building_));
    }
    return true;
}

float WindowReplay::clock() { return recorder_ ? recorder_->clock() : game_->host->recordedClock(); }

void WindowReplay::tone(int frequency, int ticks)
{
    if (recorder_)
        recorder_->tone(frequency, ticks);
    else if (!unseen() && speed_ == 0)
        window_.tone(frequency, ticks);
}

void WindowReplay::present(const Screen& screen)
{
    if (recorder_) {
        recorder_->present(screen);
        return;
    }
    if (unseen())
        return;
    if (!keepPace()) {
        window_.waitForEvents(Clock::duration::zero());
        return;
    }
    window_.present(screen);
    shownThisGame_ = true;
    previous_.reset();
}

void WindowReplay::idle()
{
    if (recorder_) {
        recorder_->idle();
        return;
    }
    if (unseen())
        return;
    keepPace();
    window_.waitForEvents(Clock::duration::zero());
    if (window_.windowClosed())
        throw WindowClosed();
}

std::size_t WindowReplay::takeKeyBytes(std::span<uint8_t> bytes)
{
    return recorder_ ? recorder_->takeKeyBytes(bytes) : game_->host->replay().takeKeyBytes(bytes);
}

bool WindowReplay::beforeFrame(int frame)
{
    playing_ = frame;
    if (recorder_)
        return !window_.windowClosed();
    if (finishing_ || frame <= seekTo_)
        return true;
    if (!caughtUp_) {
        // The frame sought: its picture, and the pace taken up from it.
        caughtUp_ = true;
        window_.present(game_->machine->screen());
        shownThisGame_ = true;
        previous_.reset();
        restartPace();
        showStatus(true);
    }
    const bool atEnd = frame > recording_.completeFrames();
    for (;;) {
        takeReplayKeys();
        if (window_.windowClosed() || quit_ || restart_)
            return false;
        if (seekTo_ >= frame) {
            caughtUp_ = false;
            return true;
        }
        if (takeOverWanted_) {
            // The first frame is whole before the game can be taken over.
            if (frame == 1)
                return true;
            takeOverWanted_ = false;
            if (takeOver(frame))
                return true;
        }
        if (!atEnd && (!paused_ || steps_ > 0)) {
            steps_ = std::max(0, steps_ - 1);
            showStatus(false);
            return true;
        }
        showStatus(true, atEnd);
        standStill();
    }
}

void WindowReplay::afterFrame(int frame)
{
    game_->progress.framesCompleted = frame;
    if (recorder_)
        recorder_->endFrame(frame);
    else
        game_->host->replay().endFrame(frame);
    outputs_.afterFrame(frame, *game_->state, *game_->machine);
}

void WindowReplay::takeReplayKeys()
{
    for (ReplayKey key = window_.replayKey(); key != ReplayKey::none; key = window_.replayKey()) {
        switch (key) {
        case ReplayKey::pause:
            paused_ = !paused_;
            steps_ = 0;
            restartPace();
            break;
        case ReplayKey::step:
            if (paused_)
                ++steps_;
            break;
        case ReplayKey::slower:
        case ReplayKey::faster:
            speed_ = std::clamp(speed_ + (key == ReplayKey::faster ? 1 : -1), SLOWEST, FASTEST);
            restartPace();
            break;
        case ReplayKey::back:
            seekTo_ = timeline_.frameAfter(position(), -SEEK_SECONDS);
            restart_ = true;
            caughtUp_ = false;
            break;
        case ReplayKey::on: seekTo_ = std::max(seekTo_, timeline_.frameAfter(position(), SEEK_SECONDS)); break;
        case ReplayKey::takeOver: takeOverWanted_ = true; break;
        case ReplayKey::quit: quit_ = true; break;
        case ReplayKey::none: break;
        }
    }
}

bool WindowReplay::takeOver(int frame)
{
    const std::string file = options_.recordFile.value_or(takeOverFileFor(file_));
    auto live = std::make_unique<TakeOverHost>(window_, game_->host->lastReading(), releasesOf(*game_->state));
    std::string problem;
    auto recorder = RecordingHost::openAfter(*live, file, recording_, frame - 1, problem);
    if (!recorder) {
        std::cerr << "brimfrost: " << problem << '\n';
        window_.window().titleMessage("not taken over: " + problem);
        return false;
    }
    live_ = std::move(live);
    recorder_ = std::move(recorder);
    checkpoints_.clear();
    building_.reset();
    window_.takeReplayKeys(false);
    window_.forgetKeys();
    paused_ = false;
    window_.window().showTimeline(std::nullopt);
    window_.window().titleStatus("");
    window_.window().titleMessage(
        "taken over after frame " + std::to_string(frame - 1) + ", recording to " + escapedInput(file));
    return true;
}

void WindowReplay::standStill()
{
    if (playCheckpoints(Clock::now() + CHECKPOINT_SLICE))
        window_.waitForEvents(Clock::duration::zero());
    else
        window_.waitForEvents(PAUSED_WAIT);
}

void WindowReplay::waitAtEnd()
{
    while (!window_.windowClosed()) {
        takeReplayKeys();
        if (restart_ || quit_)
            return;
        takeOverWanted_ = false;
        showStatus(true, true);
        standStill();
    }
}

bool WindowReplay::keepPace()
{
    const double recorded = game_->host->recordedSeconds();
    const Clock::time_point due = paceStart_ +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>((recorded - paceSeconds_) / speed()));
    Clock::time_point now = window_.gameTime();
    if (now - due > MOST_BEHIND) {
        restartPace();
        return true;
    }
    while (now < due && !window_.windowClosed()) {
        if (due - now > CHECKPOINT_MARGIN)
            playCheckpoints(Clock::now() + (due - now - CHECKPOINT_MARGIN));
        now = window_.gameTime();
        if (now < due)
            window_.waitForEvents(std::min<Clock::duration>(due - now, PACE_WAIT));
        now = window_.gameTime();
    }
    return speed_ <= 0 || now - due < LATE_PICTURE;
}

void WindowReplay::restartPace()
{
    paceSeconds_ = game_->host->recordedSeconds();
    paceStart_ = window_.gameTime();
}

void WindowReplay::showStatus(bool now, bool atEnd)
{
    const Clock::time_point time = Clock::now();
    if (!now && time - lastStatus_ < STATUS_INTERVAL)
        return;
    lastStatus_ = time;
    const int frame = framesShown();
    std::string status = "replay " + escapedInput(file_) + ": frame " + std::to_string(frame) + " of " +
        std::to_string(recording_.completeFrames()) + ", " + clockText(timeline_.secondsAt(frame)) + " of " +
        clockText(timeline_.length()) + ", " + speedText(speed_);
    if (atEnd && game_->progress.ended)
        status += ", the game has ended: Left seeks back, Esc ends";
    else if (atEnd)
        status += ", the end of the recording: Left seeks back, T takes over, Esc ends";
    else if (paused_)
        status += ", paused: Space goes on, . steps, T takes over";
    SdlWindow& window = window_.window();
    window.titleStatus(status);
    const double length = timeline_.length();
    window.showTimeline(length > 0 ? timeline_.secondsAt(frame) / length : 0.0);
    // Standing still, nothing else draws the timeline anew.
    if (now)
        window.refresh();
}

}  // namespace

ReplayOutcome playReplayInWindow(SdlHost& window, const DesktopOptions& options, const Recording& recording)
{
    return WindowReplay(window, options, recording).play();
}

std::string takeOverFileFor(const std::string& replayFile)
{
    const std::string extension = ".rec";
    std::string stem = replayFile;
    if (stem.size() > extension.size() && stem.ends_with(extension))
        stem.resize(stem.size() - extension.size());
    std::string file = stem + "-takeover.rec";
    std::error_code error;
    for (int number = 2; std::filesystem::exists(file, error); ++number)
        file = stem + "-takeover-" + std::to_string(number) + ".rec";
    return file;
}

}  // namespace bf
