/*
 * Turns the machine's screen into ARGB pixels in a buffer the caller supplies. The constructor
 * builds two tables, one colour per index and one pair of colours per two indices; graphics go
 * through the pair table and text through the single one. Rows are placed by the caller's pitch,
 * which may exceed their width in bytes.
 */
#include "host/sdl/sdl_screen_pixels.h"

#include "machine/console.h"
#include "machine/text_screen.h"
#include "machine/vga_palette.h"

#include <algorithm>
#include <cstring>

namespace bf {

ScreenPixels::ScreenPixels() : pairs_(std::size_t{1} << 16)
{
    for (int index = 0; index < 256; ++index) {
        const Rgb rgb = vgaColour(index);
        palette_[static_cast<std::size_t>(index)] =
            0xFF000000u | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
    }
    // Key and colours are copied as raw bytes here and in convertGraphics, so either byte order
    // works: indices 1 and 2 make key 0x0201 or 0x0102, and both find colours 1 then 2.
    for (std::size_t pair = 0; pair < pairs_.size(); ++pair) {
        const auto key = static_cast<uint16_t>(pair);
        std::array<uint8_t, 2> indices{};
        std::memcpy(indices.data(), &key, sizeof key);
        const std::array<uint32_t, 2> colours = {palette_[indices[0]], palette_[indices[1]]};
        std::memcpy(&pairs_[pair], colours.data(), sizeof(uint64_t));
    }
}

void ScreenPixels::convertGraphics(std::span<const uint8_t> video, std::byte* target, std::ptrdiff_t pitch) const
{
    // The inner loop has no remainder step: 320 / 16 is exactly 20 passes, and any other width
    // would run past the row.
    static_assert(GRAPHICS_WIDTH % 16 == 0);
    const uint64_t* pairs = pairs_.data();
    // Two pixels a step, eight steps a pass: the loop's own count and jump are spread over 16
    // pixels.
    auto step = [pairs](const uint8_t* source, std::byte* pixel) {
        uint16_t key = 0;
        // memcpy lets source and pixel have any alignment.
        std::memcpy(&key, source, sizeof key);
        std::memcpy(pixel, &pairs[key], sizeof(uint64_t));
    };
    for (int y = 0; y < GRAPHICS_HEIGHT; ++y) {
        const uint8_t* source = video.data() + static_cast<std::ptrdiff_t>(y) * GRAPHICS_WIDTH;
        std::byte* pixel = target + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < GRAPHICS_WIDTH; x += 16, source += 16, pixel += 64) {
            step(source, pixel);
            step(source + 2, pixel + 8);
            step(source + 4, pixel + 16);
            step(source + 6, pixel + 24);
            step(source + 8, pixel + 32);
            step(source + 10, pixel + 40);
            step(source + 12, pixel + 48);
            step(source + 14, pixel + 56);
        }
    }
}

void ScreenPixels::drawText(const Console& text, std::byte* target, std::ptrdiff_t pitch) const
{
    std::array<uint8_t, TEXT_SCREEN_WIDTH> indices{};
    for (int y = 0; y < TEXT_SCREEN_HEIGHT; ++y) {
        textScreenRow(text, y, indices);
        auto* pixel = reinterpret_cast<uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * pitch);
        for (const uint8_t index : indices)
            *pixel++ = palette_[index];
    }
}

}  // namespace bf
