// The desktop host: an SDL2 window showing the 320 x 200 screen (or the 80 x 25 text screen
// before the graphics mode) at 4:3, the real local clock, the tone through SDL audio, and the
// keyboard and game controllers as scan code set 1 bytes. The window keeps Alt+Enter, F11
// (fullscreen), F12 (screenshot), F9 and F10 (volume), P and Pause (pause) for itself; while it
// is paused or in the background the game stands still.
#pragma once

#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_bindings.h"
#include "host/sdl/sdl_controller.h"
#include "host/sdl/sdl_keyboard.h"
#include "host/sdl/sdl_replay_keys.h"
#include "host/sdl/sdl_window.h"
#include "machine/host.h"

#include <SDL_events.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace bf {

struct SdlHostSettings {
    WindowSettings window;
    // Whether the game stands still while the window is in the background.
    bool pauseInBackground = true;
    bool mute = false;
    // The tones' level in percent; F9 and F10 move it by VOLUME_STEP.
    int volume = MOST_VOLUME;
    KeyBindings bindings = plainBindings();
};

inline constexpr int VOLUME_STEP = 10;

// Thrown from a wait of the game's (the title, the end, a tone) once the window has been
// closed; the program then ends as if stopped after its last complete frame.
class WindowClosed : public std::runtime_error {
public:
    WindowClosed() : std::runtime_error("the window was closed") { }
};

// What the player chose once a game had ended.
enum class EndChoice { playAgain, quit };

class SdlHost : public Host {
public:
    // Opens the window. Returns nullptr when there is no display to open it on, with the reason
    // in whyNot. A missing audio device is no reason: the game then plays silently.
    static std::unique_ptr<SdlHost> create(const SdlHostSettings& settings, std::string& whyNot);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Real local time of day, seconds since midnight, less the time spent in the background.
    float clock() override;
    // A square wave on the audio device, or silence of the same length without one.
    void tone(int frequency, int ticks) override;
    // Shows the screen, then takes in the window's events; paused or in the background, waits
    // there until the game goes on.
    void present(const Screen& screen) override;
    // Waits a few milliseconds for the window's events, or less when one comes, and takes them
    // in; throws WindowClosed once the window has been closed.
    void idle() override;
    // The bytes of the key presses and releases taken in so far.
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

    // Whether sound was wanted and there is no device to play it on.
    bool silent() const { return !mute_ && !audio_.isOpen(); }
    // Whether the window has been closed; the program should stop before the next frame.
    bool windowClosed() const { return closed_; }
    // Whether the window is in the background just now.
    bool inBackground() const { return background_; }
    // The window as the player leaves it, to start it the same way next time.
    bool fullscreen() const { return window_->fullscreen(); }
    std::pair<int, int> windowedSize() const { return window_->windowedSize(); }
    int volume() const { return audio_.volume(); }
    // Whether the player has paused the game (P, Pause or a controller's start).
    bool paused() const { return paused_; }

    // After a game's end: the window keeps its last picture until a key, a click or closing.
    // Enter or a controller's A plays again, anything else (Esc, closing) quits. Only presses
    // made during the wait count, and not those of Ctrl, Alt, Shift or the system keys alone. For a new game nothing
    // held or pending carries over, and the window forgets the screen it showed, which belongs to the game that ended.
    EndChoice waitAfterEnd();

    // For a replay in the window (apps/brimfrost/window_replay.h). While taken, the replay's keys
    // (sdl_replay_keys.h) are kept for replayKey() and never reach the game.
    void takeReplayKeys(bool taken) { replayKeysTaken_ = taken; }
    ReplayKey replayKey() { return replayKeys_.take(); }
    // Waits up to `most` for an event and takes in every one there is.
    void waitForEvents(std::chrono::steady_clock::duration most);
    // Every key goes up and every byte not yet taken is dropped: nothing pressed before reaches
    // the game.
    void forgetKeys();
    // The steady clock less the time spent standing still.
    std::chrono::steady_clock::time_point gameTime() const { return std::chrono::steady_clock::now() - stillTime_; }
    SdlWindow& window() { return *window_; }

private:
    using Clock = std::chrono::steady_clock;

    explicit SdlHost(const SdlHostSettings& settings);
    bool open(std::string& whyNot);
    void close();

    // Takes in every pending event; paused, or in the background with pausing on, waits for the
    // game to go on (or the window to be closed).
    void pumpEvents();
    void handle(const SDL_Event& event);
    void key(const SDL_KeyboardEvent& event);
    void perform(WindowAction action);
    void setPaused(bool paused);
    bool standsStill() const;
    void standStill();
    void showPointer();
    std::optional<EndChoice> endChoice(const SDL_Event& event);
    void screenshot();
    void changeVolume(int change);

    SdlHostSettings settings_;
    bool mute_;
    bool videoStarted_ = false;
    std::unique_ptr<SdlWindow> window_;
    SdlAudio audio_;
    Controllers controllers_;
    KeyboardBytes keys_;
    ReplayKeys replayKeys_;
    bool replayKeysTaken_ = false;

    bool closed_ = false;
    bool background_ = false;
    bool paused_ = false;
    bool refreshWanted_ = false;
    // Keys that give the game no auto-repeat until let go: those pressed at the text screen or
    // after a game's end, whose press was the key the title or the end waited for. Held on, they
    // would otherwise reach the game as presses of its own (Esc giving up the game just begun).
    std::array<bool, SDL_NUM_SCANCODES> noRepeat_{};
    Clock::duration stillTime_{};
    Clock::time_point toneEnd_{};
};

}  // namespace bf
