// Span primitives into the two-pixel frame buffer.
#include "render/frame_buffer.h"

#include "core/game_state.h"
#include "core/numbers.h"

#include <bit>
#include <cstddef>

namespace bf {

namespace {
constexpr std::ptrdiff_t WORDS_PER_ROW = 160;
}  // namespace

void fillColumn(GameState& state, int16_t column, int16_t& rowTop, int16_t& rowBottom, int16_t colour)
{
    const int wordColumn = column / 2;
    if (rowTop < 8)
        rowTop = 8;
    if (rowBottom > 191)
        rowBottom = 191;
    if (rowTop > rowBottom)
        return;
    // A column off the screen would land in a neighbouring row of the buffer.
    if (column < 0 || column > 319)
        raiseRunError("Subscript out of range");

    const uint16_t high = wordPattern(state.ColourHighWord[colour]);
    const uint16_t pair = wordPattern(state.ColourPairWord[colour]);
    const uint16_t low = pair & 0x00FF;
    // The rows are clamped to 8..191 and the column checked above: plain stores from here on.
    uint16_t* word = state.FrameBuffer.data() + rowTop * WORDS_PER_ROW + wordColumn;
    const uint16_t* const last = state.FrameBuffer.data() + rowBottom * WORDS_PER_ROW + wordColumn;
    if (state.spanBothPixels != 0) {
        for (; word <= last; word += WORDS_PER_ROW)
            *word = pair;
        return;
    }
    const bool rightPixel = (column & 1) != 0;
    // One pixel is one byte of its word, the left the low one: where the other byte keeps its
    // value, as it does when the colour word leaves it 0, a byte store is the same as the
    // masked word store.
    if constexpr (std::endian::native == std::endian::little) {
        if (!rightPixel || (high & 0x00FF) == 0) {
            const auto pixel = static_cast<unsigned char>(rightPixel ? high >> 8 : low);
            for (; word <= last; word += WORDS_PER_ROW)
                reinterpret_cast<unsigned char*>(word)[rightPixel ? 1 : 0] = pixel;
            return;
        }
    }
    for (; word <= last; word += WORDS_PER_ROW)
        *word =
            rightPixel ? static_cast<uint16_t>((*word & 0x00FF) | high) : static_cast<uint16_t>((*word & 0xFF00) | low);
}

void fillColumns(
    GameState& state, int16_t firstColumn, int16_t lastColumn, int16_t& rowTop, int16_t& rowBottom, int16_t colour)
{
    if (rowTop < 8)
        rowTop = 8;
    if (rowBottom > 191)
        rowBottom = 191;
    if (rowTop > rowBottom)
        return;
    // As fillColumn: a column off the screen would land in a neighbouring row of the buffer.
    if (firstColumn < 0 || lastColumn > 319)
        raiseRunError("Subscript out of range");
    if (firstColumn > lastColumn)
        return;

    const uint16_t high = wordPattern(state.ColourHighWord[colour]);
    const uint16_t pair = wordPattern(state.ColourPairWord[colour]);
    const uint16_t low = pair & 0x00FF;
    // Column by column, both pixels of a word leave it low | high whatever it held: the left one
    // sets the low byte to low, the right one then keeps that byte and or-s in high. With
    // spanBothPixels every column's word takes the pair. Only a first column on the right of its
    // word, or a last one on the left, paints half a word.
    const bool both = state.spanBothPixels != 0;
    const bool rightHalfFirst = !both && (firstColumn & 1) != 0;
    const bool leftHalfLast = !both && (lastColumn & 1) == 0;
    const uint16_t whole = both ? pair : static_cast<uint16_t>(low | high);
    const int firstWord = firstColumn / 2 + (rightHalfFirst ? 1 : 0);
    const int lastWord = lastColumn / 2 - (leftHalfLast ? 1 : 0);
    // The rows are clamped to 8..191 and the columns checked above: plain stores from here on.
    uint16_t* row = state.FrameBuffer.data() + rowTop * WORDS_PER_ROW;
    uint16_t* const end = state.FrameBuffer.data() + (rowBottom + 1) * WORDS_PER_ROW;
    for (; row != end; row += WORDS_PER_ROW) {
        if (rightHalfFirst)
            row[firstWord - 1] = static_cast<uint16_t>((row[firstWord - 1] & 0x00FF) | high);
        for (int word = firstWord; word <= lastWord; ++word)
            row[word] = whole;
        if (leftHalfLast)
            row[lastWord + 1] = static_cast<uint16_t>((row[lastWord + 1] & 0xFF00) | low);
    }
}

void fillRow(GameState& state, int16_t& x1, int16_t& x2, int16_t row, int16_t colour)
{
    const uint16_t word = wordPattern(toInt16(colour + state.ColourHighWord[colour]));
    if (x1 < 0)
        x1 = 0;
    if (x2 > 319)
        x2 = 319;
    // floor(x / 2): the shift rounds toward minus infinity, also for a negative x2.
    const int first = x1 >> 1;
    const int last = x2 >> 1;
    for (int wordColumn = first; wordColumn <= last; ++wordColumn)
        state.frameWord(wordColumn, row) = word;
}

}  // namespace bf
