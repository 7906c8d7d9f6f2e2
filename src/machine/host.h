// What the machine needs from outside it: the Host. A host is a desktop window, a browser page or
// a headless runner with a virtual clock; neither the machine nor the game knows which it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bf {
class Console;

// The screen as it now stands: in the graphics mode 320 x 200 colour indices, top row first;
// before it, the characters of the text screen.
struct Screen {
    bool graphicsMode = false;
    std::span<const uint8_t> pixels;  // 64,000 bytes in the graphics mode
    const Console* text = nullptr;    // the text screen's characters; always set
};

// The clock readings a game can meet: a finite number of seconds from 0 to 86400, both included.
inline constexpr float DAY_SECONDS = 86400.0f;
inline bool clockReadingIsSound(float seconds) { return seconds >= 0.0f && seconds <= DAY_SECONDS; }
// A host's reading made sound, the same way wherever it is taken: outside the day it is held to
// the nearer end, and a reading that is not a number at all is midnight.
inline float soundClockReading(float seconds)
{
    if (clockReadingIsSound(seconds))
        return seconds;
    return seconds > DAY_SECONDS ? DAY_SECONDS : 0.0f;
}

class Host {
public:
    virtual ~Host() = default;

    // Seconds since midnight; falls back to 0 at midnight.
    virtual float clock() = 0;
    // A tone of frequency Hz for ticks clock ticks (18.2 a second). A tone requested while an
    // earlier one still sounds first waits for it to end, then returns while the new one sounds.
    virtual void tone(int frequency, int ticks) = 0;
    // Shows the screen as it now stands.
    virtual void present(const Screen& screen) = 0;
    // One pass of a wait loop: lets a little time go by.
    virtual void idle() = 0;
    // Moves up to bytes.size() of the pending keyboard bytes (scan code set 1, oldest first) into
    // bytes and returns how many it moved; 0 when none are pending.
    virtual std::size_t takeKeyBytes(std::span<uint8_t> bytes) = 0;
};

}  // namespace bf
