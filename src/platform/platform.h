// The Platform: everything the DOS machine did for the game, behind one small interface.
//
// The base class holds what every backend shares: the real-mode memory with video memory and the
// interrupt vector table, the text console, the random generator, the system's own keyboard
// routine (which turns key bytes into characters for the key wait) and the delivery of keyboard
// bytes to whichever routine interrupt 9 points at. A backend supplies the clock, the tone, the
// display of a frame and the pumping of its events.
#pragma once

#include "platform/console.h"
#include "platform/random_generator.h"
#include "platform/real_mode_memory.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace bf {

// The make code of the main-block key that types character c on the system's keyboard
// layout, and whether Shift must be held for it; false when no key types it.
bool keyTyping(char c, uint8_t& makeCode, bool& shifted);

class Platform {
public:
    Platform();
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Console& console() { return console_; }
    const Console& console() const { return console_; }
    RealModeMemory& memory() { return memory_; }

    // Mode 13h: 320 x 200, 256 colours, the VGA default palette, the screen cleared to colour 0,
    // text from now on drawn as 8 x 8 glyphs on a 40 x 25 grid.
    void setGraphicsMode();
    bool graphicsMode() const { return console_.graphicsMode(); }
    std::span<uint8_t> videoMemory() { return videoBytes_; }
    std::span<const uint8_t> videoMemory() const { return videoBytes_; }

    // Shows the screen as it now stands (the text screen before the graphics mode).
    virtual void showFrame() = 0;
    // Seconds since midnight; falls back to 0 at midnight.
    virtual float clock() = 0;
    // One pass of a wait loop in the game's own code: a backend lets a little time go by.
    virtual void idle() = 0;
    // A tone of frequency Hz for ticks clock ticks (18.2 a second). A tone requested while an
    // earlier one still sounds first waits for it to end.
    virtual void tone(int frequency, int ticks) = 0;

    float random() { return random_.next(); }
    void seedRandom(float seed) { random_.seed(seed); }

    // Waits for one key that yields a character and returns it as a one-character text. Only
    // while the system's keyboard routine is in place.
    virtual std::string waitForKey();
    // Waits until a key is pressed or one second has passed.
    virtual void waitSecondOrKey();
    // One byte from the keyboard controller (scan code set 1). It goes to the routine interrupt 9
    // points at: the system's own, or the game's handler once that is installed.
    void keyboardByte(uint8_t byte);

protected:
    // Called once the graphics mode is set, with the text screen still as it stood before it.
    virtual void leavingTextMode() {}

    // Delivers the backend's pending keyboard bytes through keyboardByte.
    virtual void pumpEvents() = 0;

    // Takes the oldest character the system's keyboard routine has buffered; false if none.
    bool takeTypedCharacter(char& character);

private:
    void systemKeyboardRoutine(uint8_t byte);

    RealModeMemory memory_;
    std::array<uint8_t, 64000> videoBytes_{};
    Console console_;
    RandomGenerator random_;
    std::array<char, 16> typed_{};
    int typedCount_ = 0;
    bool leftShiftHeld_ = false;
    bool rightShiftHeld_ = false;
    bool capsLock_ = false;
    bool afterPrefix_ = false;  // the last byte was 0xE0 or 0xE1
};

} // namespace bf
