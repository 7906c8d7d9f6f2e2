// The Machine: the PC as the game sees it, deterministic and free of any host. It holds the
// real-mode memory with video memory and the interrupt vector table, the text console, the random
// generator and the system's own keyboard routine, and it routes every keyboard byte to whichever
// routine interrupt 9 points at. What it needs from outside (the clock, the tone, showing the
// screen, idling, the pending key bytes) it asks of its Host.
#pragma once

#include "machine/console.h"
#include "machine/host.h"
#include "machine/random_generator.h"
#include "machine/real_mode_memory.h"
#include "machine/system_keyboard.h"

#include <array>
#include <cstdint>
#include <span>

namespace bf {

class Machine {
public:
    static constexpr int SCREEN_WIDTH = 320;
    static constexpr int SCREEN_HEIGHT = 200;

    explicit Machine(Host& host);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Console& console() { return console_; }
    const Console& console() const { return console_; }
    RealModeMemory& memory() { return memory_; }

    // Mode 13h: 320 x 200, 256 colours, the VGA default palette, the screen cleared to colour 0,
    // text from now on drawn as 8 x 8 glyphs on a 40 x 25 grid.
    void setGraphicsMode();
    bool graphicsMode() const { return console_.graphicsMode(); }
    std::span<uint8_t> videoMemory() { return video_; }
    std::span<const uint8_t> videoMemory() const { return video_; }
    Screen screen() const { return {graphicsMode(), video_, &console_}; }

    // The host's clock: seconds since midnight, falling back to 0 at midnight; whatever the host
    // reads, a sound reading.
    float clock() { return soundClockReading(host_.clock()); }
    void tone(int frequency, int ticks)
    {
        ++tonesRequested_;
        host_.tone(frequency, ticks);
    }
    // How many tones the game has asked for so far.
    int tonesRequested() const { return tonesRequested_; }
    // One pass of a wait loop in the game's own code.
    void idle() { host_.idle(); }
    // Shows the screen as it now stands, then delivers the key bytes that came in meanwhile.
    void showFrame();
    // Delivers the host's pending keyboard bytes, oldest first.
    void deliverKeys();
    // One byte from the keyboard controller (scan code set 1). It goes to the routine interrupt 9
    // points at: the system's own, or the game's handler once that is installed.
    void keyboardByte(uint8_t byte);

    float random() { return random_.next(); }
    void seedRandom(float seed) { random_.seed(seed); }

    // Shows the screen and waits for one key that types a character; returns the character. Only
    // while the system's keyboard routine is in place.
    char waitForKey();
    // Waits until a key is pressed or one second has passed; passing midnight ends it too.
    void waitSecondOrKey();

private:
    Host& host_;
    RealModeMemory memory_;
    std::array<uint8_t, std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT> video_{};
    Console console_;
    RandomGenerator random_;
    SystemKeyboard systemKeyboard_;
    int tonesRequested_ = 0;
};

}  // namespace bf
