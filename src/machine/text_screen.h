// The text screen as the VGA card shows it: every cell of the console an 8 x 16 glyph of the
// console font, light grey on black, 640 x 400 pixels in all. The hosts draw it from here, each
// through its own palette.
#pragma once

#include "machine/console.h"

#include <cstdint>
#include <span>

namespace bf {

inline constexpr int TEXT_GLYPH_WIDTH = 8;
inline constexpr int TEXT_GLYPH_HEIGHT = 16;
inline constexpr int TEXT_SCREEN_WIDTH = Console::MAX_COLUMNS * TEXT_GLYPH_WIDTH;
inline constexpr int TEXT_SCREEN_HEIGHT = Console::MAX_ROWS * TEXT_GLYPH_HEIGHT;
inline constexpr uint8_t TEXT_INK = 7;  // light grey
inline constexpr uint8_t TEXT_PAPER = 0;

// The colour indices of pixel row y (0 to 399) of the text screen; a cell beyond the console's
// columns or rows is paper.
void textScreenRow(const Console& text, int y, std::span<uint8_t, TEXT_SCREEN_WIDTH> row);

}  // namespace bf
