// The screen as the window shows it: the graphics mode's colour indices through the VGA default
// palette, and the text screen drawn with the 8 x 16 font, as 32-bit ARGB pixels.
#pragma once

#include "machine/console.h"
#include "machine/text_screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bf {

class ScreenPixels {
public:
    static constexpr int GRAPHICS_WIDTH = 320;
    static constexpr int GRAPHICS_HEIGHT = 200;
    static constexpr int TEXT_WIDTH = TEXT_SCREEN_WIDTH;
    static constexpr int TEXT_HEIGHT = TEXT_SCREEN_HEIGHT;

    ScreenPixels();

    // The ARGB colour of a colour index.
    uint32_t colour(uint8_t index) const { return palette_[index]; }

    // The 64,000 colour indices of video memory into 200 rows of 320 ARGB pixels, `pitch` bytes
    // apart, starting at `target`.
    void convertGraphics(std::span<const uint8_t> video, std::byte* target, std::ptrdiff_t pitch) const;
    // The text screen, light grey on black, into 400 rows of 640 ARGB pixels.
    void drawText(const Console& text, std::byte* target, std::ptrdiff_t pitch) const;

private:
    std::array<uint32_t, 256> palette_{};
    // The two ARGB pixels of every pair of colour indices, by the pair's two bytes as they lie in
    // memory: one load, one lookup and one store move two pixels.
    std::vector<uint64_t> pairs_;
};

}  // namespace bf
