// The console's glyphs in code page 437 order: 8 x 8 for the graphics mode, 8 x 16 for the text
// screen. One byte a glyph row, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace bf {

const std::array<std::array<uint8_t, 8>, 256>& font8x8();
const std::array<std::array<uint8_t, 16>, 256>& font8x16();

}  // namespace bf
