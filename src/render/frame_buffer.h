// Span primitives into the two-pixel frame buffer, and the copy of the picture to the screen.
#pragma once

#include <cstdint>

namespace bf {
struct GameState;
class Platform;

// Paints pixel column `column` from rowTop to rowBottom in colour; clamps the rows to 8..191
// in place.
void fillColumn(GameState& state, int16_t column, int16_t& rowTop, int16_t& rowBottom, int16_t colour);
// Paints the whole words from x1 / 2 to x2 / 2 of row `row`; clamps x1 and x2 to 0..319 in place.
void fillRow(GameState& state, int16_t& x1, int16_t& x2, int16_t row, int16_t colour);

// The block copy routine: byteCount bytes from sourceSegment:sourceOffset to
// targetSegment:targetOffset, arguments in this order.
void copyToScreen(GameState& state, Platform& platform, uint16_t sourceSegment, uint16_t targetOffset,
                  uint16_t targetSegment, uint16_t sourceOffset, uint16_t byteCount);

} // namespace bf
