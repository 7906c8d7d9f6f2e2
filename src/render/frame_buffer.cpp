// Span primitives into the two-pixel frame buffer.
#include "render/frame_buffer.h"

#include "core/game_state.h"

namespace bf {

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
    const bool bothPixels = state.spanBothPixels != 0;
    const bool rightPixel = (column & 1) != 0;
    for (int row = rowTop; row <= rowBottom; ++row) {
        uint16_t& word = state.frameWord(wordColumn, row);
        if (bothPixels)
            word = pair;
        else if (rightPixel)
            word = (word & 0x00FF) | high;
        else
            word = (word & 0xFF00) | low;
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
