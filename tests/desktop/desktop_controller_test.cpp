// The whole game recorded in this process over the desktop host, on SDL's dummy video driver,
// with a virtual controller (one can be plugged in only from inside the process): its start
// pauses the game and resumes it, and the recording sees no gap.
#include "e2e/run_support.h"

#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/replay/recording.h"
#include "host/replay/recording_host.h"
#include "host/sdl/sdl_host.h"
#include "machine/machine.h"
#include "support/virtual_controller.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace bf::test {
namespace {

using namespace std::chrono_literals;

void pushKey(SDL_Scancode key, bool pressed)
{
    SDL_Event event{};
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    SDL_PushEvent(&event);
}

// Presses start before frame 20 and, from a thread beside, lets go and presses it again a second
// later; gives the game up with Esc after frame 40 (its key is taken in when the frame is shown).
class PausingPlayer : public FrameObserver {
public:
    PausingPlayer(RecordingHost& recorder, SDL_Joystick* joystick) : recorder_(recorder), joystick_(joystick) { }
    ~PausingPlayer() override
    {
        if (resumer_.joinable())
            resumer_.join();
    }
    PausingPlayer(const PausingPlayer&) = delete;
    PausingPlayer& operator=(const PausingPlayer&) = delete;

    bool beforeFrame(int frame) override
    {
        if (frame == 20) {
            SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
            resumer_ = std::thread([this] {
                std::this_thread::sleep_for(300ms);
                SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
                std::this_thread::sleep_for(700ms);
                SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
            });
        }
        if (frame == 40)
            pushKey(SDL_SCANCODE_ESCAPE, true);
        return frame <= 1000;
    }

    void afterFrame(int frame) override { recorder_.endFrame(frame); }

private:
    RecordingHost& recorder_;
    SDL_Joystick* joystick_;
    std::thread resumer_;
};

TEST_F(RunnerTest, AControllersStartPausesARecordedGameWithNoGapInTheRecording)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy driver never gives its window the focus, and without it SDL holds controller
    // events back.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    SdlHostSettings settings;
    settings.mute = true;
    std::string problem;
    std::unique_ptr<SdlHost> host = SdlHost::create(settings, problem);
    ASSERT_TRUE(host) << problem;
    const int device = attachVirtualController();
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();

    const auto start = std::chrono::steady_clock::now();
    GameProgress progress;
    {
        std::unique_ptr<RecordingHost> recorder = RecordingHost::open(*host, path("c.rec").string(), problem);
        ASSERT_TRUE(recorder) << problem;
        Machine machine(*recorder);
        auto state = std::make_unique<GameState>();
        PausingPlayer player(*recorder, joystick);
        pushKey(SDL_SCANCODE_RETURN, true);
        pushKey(SDL_SCANCODE_RETURN, false);
        progress = runGame(*state, machine, player);
        recorder->endRun(progress.ended);
        EXPECT_TRUE(progress.ended);
        EXPECT_FALSE(recorder->failed()) << recorder->problem();
    }
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    host.reset();
    // The programs the other tests start find their own drivers.
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"})
        unsetenv(name);

    Recording recording;
    ASSERT_TRUE(readRecording(path("c.rec").string(), recording, problem)) << problem;
    std::vector<float> readings;
    for (const RecordedAsking& asking : recording.askings)
        if (asking.kind == RecordedAsking::Kind::clock)
            readings.push_back(asking.clock);
    ASSERT_GT(readings.size(), 10u);
    float largestGap = 0;
    for (std::size_t i = 1; i < readings.size(); ++i)
        largestGap = std::max(largestGap, readings[i] - readings[i - 1]);
    EXPECT_LT(largestGap, 0.5f);
    EXPECT_LT(readings.back() - readings.front(), wallSeconds - 0.8);

    const RunResult replay = run("--replay c.rec --summary");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    const std::string ending = "{\"frames\":" + std::to_string(progress.framesCompleted) + ",\"outcome\":\"lost\"";
    EXPECT_EQ(replay.out.rfind(ending, 0), 0u) << replay.out;
}

}  // namespace
}  // namespace bf::test
