// Span primitives into the two-pixel frame buffer.
#pragma once

#include <cstdint>

namespace bf {
struct GameState;

// The view's rows, to which every span is held.
constexpr int FIRST_VIEW_ROW = 8, LAST_VIEW_ROW = 191;

// The colour-word tables hold signed 16-bit values; the buffer holds their bit patterns.
inline uint16_t wordPattern(int16_t value) { return static_cast<uint16_t>(value); }

// Paints pixel column `column` from rowTop to rowBottom in colour; clamps the rows to 8..191
// in place.
void fillColumn(GameState& state, int16_t column, int16_t& rowTop, int16_t& rowBottom, int16_t colour);
// Paints pixel columns firstColumn to lastColumn from rowTop to rowBottom, leaving the words as
// fillColumn on each of them in turn, left to right, does; clamps the rows to 8..191 in place.
void fillColumns(
    GameState& state, int16_t firstColumn, int16_t lastColumn, int16_t& rowTop, int16_t& rowBottom, int16_t colour);
// Whether every pixel fillColumn paints, with spanBothPixels bothPixels, in each of the count
// colours (each 0 to 255) takes one byte of the colour's own and leaves the other byte of its
// word as it is; bytes[k] is set to colour k's byte in any case.
bool coloursPaintOneByte(const GameState& state, bool bothPixels, int count, const int* colours, unsigned char* bytes);
// The first and the last byte that pixel columns first to last take in a colour that paints one
// byte (coloursPaintOneByte): the columns' own, or with spanBothPixels the whole words, from the
// even byte at or before first to the odd one at or after last.
inline int firstByteOf(int first, bool bothPixels) { return bothPixels ? first & ~1 : first; }
inline int lastByteOf(int last, bool bothPixels) { return bothPixels ? last | 1 : last; }
// count rectangles of bytes painted one after the other, rectangle k rows[k] rows down (none where
// not positive) of widths[k] bytes from byte offsets[k] of the buffer, in byte bytes[k]: pixel
// columns of rows top to bottom are the rectangle of their bytes from row top. The caller has
// proven every rectangle within the buffer's rows 8 to 191, each row within its own.
void fillByteRunsFast(
    GameState& state, int count, const int* offsets, const int* widths, const int* rows, const unsigned char* bytes);
// The columns centreColumn - k and centreColumn + k, for k from 0 to count - 1 (at least one),
// each from centreRow - halfHeights[k] to centreRow + halfHeights[k], leaving the words fillColumn
// on each of them leaves, left to right; the half heights (not negative) must not grow with k.
// The caller has proven every column on the screen, every row in 16 bits and the colour in the
// tables. Painted row by row where the colour's pixels are one byte, as the tables are built;
// false, and nothing painted, where they are not. The rows are clamped to 8..191.
bool fillSymmetricColumnsFast(
    GameState& state, int centreColumn, int centreRow, const int* halfHeights, int count, int colour);
// Paints the whole words from x1 / 2 to x2 / 2 of row `row`; clamps x1 and x2 to 0..319 in place.
void fillRow(GameState& state, int16_t& x1, int16_t& x2, int16_t row, int16_t colour);

}  // namespace bf
