// The browser host: the page's canvas showing the 320 x 200 screen (or the 80 x 25 text screen
// before the graphics mode, 640 x 400 with the 8 x 16 font), the local clock, the tone as a
// square wave through Web Audio, and the keyboard and the page's touch pad as scan code set 1
// bytes. Built with Emscripten only: the game's waits hand control to the browser (ASYNCIFY), a
// shown picture until the next animation frame, an idle pass for a millisecond.
//
// Wrapped around another host (the deterministic mode of the page's query options: a headless
// host) the clock, the title key and the key bytes are that host's, exactly as brimfrost-run has
// them, so that the picture after frame N is the runner's; the browser's keys are then not taken.
//
// The game stands still while the canvas has no focus, the page is hidden, or a controller's
// start paused it: every key held goes up, and the time away is taken off the clock the game
// reads, so that for the game none of it passed.
//
// The page it runs in has a canvas with the id "screen", and the touch pad's buttons with the ids
// of PAD_BUTTONS in web_host.cpp; the page's script may set Module.brimfrostPaused(bool) to show
// that the game waits, Module.brimfrostShown() to hear of each picture drawn, and
// Module.brimfrostVolume (0 to 1, 1 without it) for the tone.
#pragma once

#include "machine/host.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bf {

class WebHost : public Host {
public:
    // The touch pad's buttons: the arrows, fire, strafe, the two weapons, cheat and Esc.
    static constexpr std::size_t PAD_BUTTON_COUNT = 10;

    // Takes the page's events from now on; with `script`, in the deterministic mode, the clock and
    // the keys of that host, which outlives this one.
    explicit WebHost(Host* script = nullptr);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Milliseconds spent so far with control handed to the browser: what the time of a frame
    // includes that is neither the game's nor this host's work.
    double yieldedMilliseconds() const { return yieldedMilliseconds_; }

    // Local time of day, seconds since midnight; the virtual clock in the deterministic mode.
    float clock() override;
    // A square wave through Web Audio, once a key or touch has let the page sound, softened over
    // its first and last 2 ms as the desktop's so that it does not click. A tone
    // requested while the last one sounds first waits for it, handing control to the browser as
    // idle() does; in the deterministic mode it waits for nothing, as in brimfrost-run.
    void tone(int frequency, int ticks) override;
    // Draws the screen onto the canvas. A picture of the graphics mode then waits for the next
    // animation frame, and while the game is paused for as long as that lasts.
    void present(const Screen& screen) override;
    // Hands control to the browser for about a millisecond; one step of the virtual clock in the
    // deterministic mode.
    void idle() override;
    // The keys' bytes, the controllers' among them.
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

    // The page's events, from the callbacks registered in the constructor.
    // A key went down or up; returns whether the browser's own action for it is to be suppressed.
    bool keyEvent(std::string_view code, bool pressed);
    // Touch `touch` (the browser's identifier) now lies on the pad's button for set-1 code `code`,
    // or on none (0): lifted, or slid off.
    void padTouch(int touch, uint16_t code);
    // The screen itself was clicked or touched: at the title that is the key the title asks for.
    void screenPressed();
    void focusChanged(bool focused);
    void visibilityChanged(bool hidden);

private:
    // The controllers the Gamepad API lists first; what each one's stick and start did last.
    static constexpr std::size_t GAMEPAD_COUNT = 4;
    struct GamepadSeen {
        std::array<int, 2> stick{};
        bool start = false;
    };

    bool paused() const { return !focused_ || hidden_ || playerPaused_; }
    // The game goes away (the first reason to pause) and comes back (the last one gone).
    void leave();
    void comeBackIfFree();
    // Reads the controllers: their keys unless `startOnly`, and start's pause either way.
    void pollGamepads(bool startOnly);
    void queueKey(uint16_t code, bool pressed);
    void queueByte(uint8_t byte);
    void releaseHeldKeys();
    void drawGraphics(const Screen& screen);
    void drawText(const Screen& screen);
    void waitForAnimationFrame();

    Host* script_ = nullptr;  // the deterministic mode's time and keys, or none
    bool focused_ = false;
    bool hidden_ = false;
    bool playerPaused_ = false;  // by a controller's start
    bool away_ = false;
    double awayStart_ = 0.0;  // milliseconds on the page's clock
    bool textShown_ = false;  // the text screen (the title) is what the canvas shows
    double toneEnd_ = 0.0;    // milliseconds on the page's clock
    double yieldedMilliseconds_ = 0.0;
    double pausedMilliseconds_ = 0.0;  // how long the game has stood still, up to the last return
    double lastGamepadPoll_ = 0.0;

    std::array<uint32_t, 256> palette_{};  // colour index to RGBA, as the canvas takes it
    std::vector<uint32_t> pixels_;         // the picture as it goes to the canvas

    // Key bytes waiting for the machine; a full queue drops further keys, as a keyboard
    // controller's buffer does.
    std::array<uint8_t, 256> keyBytes_{};
    std::size_t keyByteCount_ = 0;
    // What is held down, by make code (+ 128 for the 0xE0 keys): on the keyboard, by how many
    // touches on the pad, and on the controllers.
    std::array<bool, 256> keyHeld_{};
    std::array<int, 256> padTouches_{};
    // The button each finger on the pad holds (code 0: a free place), a place for each button.
    struct Finger {
        int touch = 0;
        uint16_t code = 0;
    };
    std::array<Finger, PAD_BUTTON_COUNT> fingers_{};
    std::array<bool, 256> gamepadHeld_{};
    std::array<GamepadSeen, GAMEPAD_COUNT> gamepads_{};
};

}  // namespace bf
