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

// The replay as the machine's host and the frame loop's observer. Until it is taken over, the
// recording's readings and keys drive the game and the window shows its pictures at their
// recorded time (or unseen, at full speed, while seeking); after, the player's keys and the real
// clock do, recorded.
class WindowReplay : public FrameObserver, public Host {
public:
    WindowReplay(SdlHost& window, const DesktopOptions& options, const Recording& recording) :
        window_(window),
        options_(options),
        recording_(recording),
        timeline_(recording),
        file_(options.replayFile.value_or("")),
        outputs_("brimfrost", options.outputs)
    {
    }

    int play();

    float clock() override;
    void tone(int frequency, int ticks) override;
    void present(const Screen& screen) override;
    void idle() override;
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

    bool beforeFrame(int frame) override;
    void afterFrame(int frame) override;

private:
    // A new game from its start-up; the one before stays until the window has shown another
    // picture, since the window may draw its screen again until then.
    void startGame();
    // Whether the frame under way plays unseen: up to a seek's frame, or into a recording's stop.
    bool unseen() const { return finishing_ || (seekTo_ > 0 && playing_ <= seekTo_); }
    // The frame seeking counts from: the one sought, until it is reached, else the last shown.
    int position() const
    {
        return restart_ || seekTo_ > progress_.framesCompleted ? seekTo_ : progress_.framesCompleted;
    }
    void takeReplayKeys();
    bool takeOver(int frame);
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
    const std::string file_;
    RunOutputs outputs_;

    std::unique_ptr<GameState> state_;
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<GameState> previousState_;
    std::unique_ptr<Machine> previousMachine_;
    bool shownThisGame_ = false;
    std::unique_ptr<ReplayHost> replay_;
    // Once taken over: the live host and the recording around it.
    std::unique_ptr<TakeOverHost> live_;
    std::unique_ptr<RecordingHost> recorder_;
    GameProgress progress_;

    int playing_ = 0;         // the frame under way; 0 in start-up and the title
    int seekTo_ = 0;          // frames up to this one play unseen
    bool caughtUp_ = true;    // the frame sought has been shown
    bool restart_ = false;    // a seek back: the game stops for a new one
    bool finishing_ = false;  // playing unseen into where a stopped recording stops
    bool paused_ = false;
    int steps_ = 0;  // frames to play while paused
    bool takeOverWanted_ = false;
    bool quit_ = false;
    int speed_ = 0;  // its power of two

    float lastReading_ = 0;
    bool hasReading_ = false;
    double recordedSeconds_ = 0;  // from the first reading to the last, across midnight
    // The pace: the recorded seconds and the window's time when it was last taken up.
    double paceSeconds_ = 0;
    Clock::time_point paceStart_{};
    Clock::time_point lastStatus_{};
};

int WindowReplay::play()
{
    window_.takeReplayKeys(true);
    bool closedInAWait = false;
    for (;;) {
        startGame();
        try {
            progress_ = runGame(*state_, *machine_, *this);
            if (!restart_ && !recorder_ && !progress_.ended &&
                progress_.framesCompleted == recording_.completeFrames() && replay_->stoppedAfterItsLastFrame()) {
                // As brimfrost-run does: the replay plays on into where the recorded run was
                // stopped in the middle of a frame, and stops there.
                finishing_ = true;
                playFrames(*state_, *machine_, *this, progress_);
            }
        } catch (const WindowClosed&) {
            closedInAWait = true;
            progress_.ended = false;
        } catch (const ReplayStop& stop) {
            if (stop.reason == ReplayStop::Reason::diverged) {
                std::cerr << "brimfrost: " << escapedInput(file_) << ": " << stop.what() << '\n';
                return 1;
            }
            progress_.ended = false;
        } catch (const RunError& error) {
            std::cerr << "brimfrost: " << error.what() << '\n';
            return 1;
        }
        if (!restart_ && !recorder_ && !closedInAWait && progress_.ended)
            waitAtEnd();
        if (!restart_)
            break;
    }

    // Closed in the middle of a wait, the run stands after its last complete frame, short of
    // the recording's end: there is nothing to check.
    if (!recorder_ && !closedInAWait) {
        const std::string difference = replay_->endDifference(progress_.ended);
        if (!difference.empty()) {
            std::cerr << "brimfrost: " << escapedInput(file_) << ": " << difference << '\n';
            return 1;
        }
        if (recording_.ending == Recording::Ending::cutShort && !progress_.ended &&
            progress_.framesCompleted == recording_.completeFrames())
            std::cerr << "brimfrost: " << escapedInput(file_) << ": cut short; replayed to its last complete frame, "
                      << recording_.completeFrames() << '\n';
    }
    if (recorder_) {
        recorder_->endRun(progress_.ended);
        if (recorder_->failed())
            outputs_.fail(recorder_->problem());
    }
    outputs_.atEnd(progress_, *state_, *machine_);
    return outputs_.failed() ? 1 : 0;
}

void WindowReplay::startGame()
{
    if (shownThisGame_) {
        previousState_ = std::move(state_);
        previousMachine_ = std::move(machine_);
    }
    machine_.reset();
    state_ = std::make_unique<GameState>();
    machine_ = std::make_unique<Machine>(*this);
    // The replay's pictures, tone and idling are this host's own; the replay host serves only
    // the readings and the keys.
    replay_ = std::make_unique<ReplayHost>(recording_, *this);
    progress_ = GameProgress{};
    shownThisGame_ = false;
    playing_ = 0;
    caughtUp_ = seekTo_ == 0;
    restart_ = false;
    finishing_ = false;
    steps_ = 0;
    hasReading_ = false;
    recordedSeconds_ = 0;
}

float WindowReplay::clock()
{
    if (recorder_)
        return recorder_->clock();
    const float reading = replay_->clock();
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
    previousMachine_.reset();
    previousState_.reset();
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
    return recorder_ ? recorder_->takeKeyBytes(bytes) : replay_->takeKeyBytes(bytes);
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
        window_.present(machine_->screen());
        shownThisGame_ = true;
        previousMachine_.reset();
        previousState_.reset();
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
        window_.waitForEvents(PAUSED_WAIT);
    }
}

void WindowReplay::afterFrame(int frame)
{
    progress_.framesCompleted = frame;
    if (recorder_)
        recorder_->endFrame(frame);
    else
        replay_->endFrame(frame);
    outputs_.afterFrame(frame, *state_, *machine_);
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
            // The game is deterministic: replayed from its start up to a frame, it stands as it
            // did then.
            seekTo_ = timeline_.frameAfter(position(), -SEEK_SECONDS);
            restart_ = true;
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
    auto live = std::make_unique<TakeOverHost>(window_, lastReading_, releasesOf(*state_));
    std::string problem;
    auto recorder = RecordingHost::openAfter(*live, file, recording_, frame - 1, problem);
    if (!recorder) {
        std::cerr << "brimfrost: " << problem << '\n';
        window_.window().titleMessage("not taken over: " + problem);
        return false;
    }
    live_ = std::move(live);
    recorder_ = std::move(recorder);
    window_.takeReplayKeys(false);
    window_.forgetKeys();
    paused_ = false;
    window_.window().showTimeline(std::nullopt);
    window_.window().titleStatus("");
    window_.window().titleMessage(
        "taken over after frame " + std::to_string(frame - 1) + ", recording to " + escapedInput(file));
    return true;
}

void WindowReplay::waitAtEnd()
{
    while (!window_.windowClosed()) {
        takeReplayKeys();
        if (restart_ || quit_)
            return;
        takeOverWanted_ = false;
        showStatus(true, true);
        window_.waitForEvents(PAUSED_WAIT);
    }
}

bool WindowReplay::keepPace()
{
    const Clock::time_point due = paceStart_ +
        std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>((recordedSeconds_ - paceSeconds_) / speed()));
    Clock::time_point now = window_.gameTime();
    if (now - due > MOST_BEHIND) {
        restartPace();
        return true;
    }
    while (now < due && !window_.windowClosed()) {
        window_.waitForEvents(std::min<Clock::duration>(due - now, PACE_WAIT));
        now = window_.gameTime();
    }
    return speed_ <= 0 || now - due < LATE_PICTURE;
}

void WindowReplay::restartPace()
{
    paceSeconds_ = recordedSeconds_;
    paceStart_ = window_.gameTime();
}

void WindowReplay::showStatus(bool now, bool atEnd)
{
    const Clock::time_point time = Clock::now();
    if (!now && time - lastStatus_ < STATUS_INTERVAL)
        return;
    lastStatus_ = time;
    const int frame = progress_.framesCompleted;
    std::string status = "replay " + escapedInput(file_) + ": frame " + std::to_string(frame) + " of " +
        std::to_string(recording_.completeFrames()) + ", " + clockText(timeline_.secondsAt(frame)) + " of " +
        clockText(timeline_.length()) + ", " + speedText(speed_);
    if (atEnd && progress_.ended)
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

int playReplayInWindow(SdlHost& window, const DesktopOptions& options, const Recording& recording)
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
