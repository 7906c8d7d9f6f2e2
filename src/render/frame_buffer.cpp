// Span primitives into the two-pixel frame buffer.
#include "render/frame_buffer.h"

#include "core/game_state.h"
#include "core/numbers.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace bf {

namespace {
constexpr std::ptrdiff_t WORDS_PER_ROW = 160;
constexpr int COLOUR_TABLE_SIZE = decltype(GameState::ColourHighWord)::size;
static_assert(decltype(GameState::ColourPairWord)::size == COLOUR_TABLE_SIZE);

// The span stores below go down one word column, two rows a turn: a column is mostly a few
// words, and the loop's own count and branch would otherwise cost as much as the stores.

// value into `rows` words (at least one) down from `word`.
void storeDown(uint16_t* word, int rows, uint16_t value)
{
    uint16_t* const last = word + (rows - 1) * WORDS_PER_ROW;
    for (; word < last; word += 2 * WORDS_PER_ROW) {
        word[0] = value;
        word[WORDS_PER_ROW] = value;
    }
    if (word == last)
        *word = value;
}

// One pixel of each of `rows` words (at least one) down from `word`: the word keeps its bits in
// `keep` and takes value's bits.
void paintPixelsDown(uint16_t* word, int rows, uint16_t keep, uint16_t value)
{
    // One pixel is one byte of its word, the left the low one: where value leaves the kept byte
    // 0, the masked store leaves that byte as it is, the same as a store of the other byte.
    if constexpr (std::endian::native == std::endian::little) {
        if ((value & keep) == 0) {
            const bool high = keep == 0x00FF;
            auto* byte = reinterpret_cast<unsigned char*>(word) + (high ? 1 : 0);
            const auto pixel = static_cast<unsigned char>(high ? value >> 8 : value);
            constexpr std::ptrdiff_t BYTES_PER_ROW = 2 * WORDS_PER_ROW;
            unsigned char* const last = byte + (rows - 1) * BYTES_PER_ROW;
            for (; byte < last; byte += 2 * BYTES_PER_ROW) {
                byte[0] = pixel;
                byte[BYTES_PER_ROW] = pixel;
            }
            if (byte == last)
                *byte = pixel;
            return;
        }
    }
    for (; rows > 0; --rows, word += WORDS_PER_ROW)
        *word = static_cast<uint16_t>((*word & keep) | value);
}

constexpr std::ptrdiff_t BYTES_PER_ROW = 2 * WORDS_PER_ROW;

// A pixel is the byte of the buffer at its column, the left one of a word the low one. Where the
// colour's two bytes are the same and its high word is its high byte alone, as the tables are
// built, every pixel fillColumn paints (with spanBothPixels, both pixels of its word) takes that
// one byte, and every other byte keeps its own.
bool paintsOneByte(const GameState& state, int colour)
{
    if constexpr (std::endian::native == std::endian::little) {
        const uint16_t high = wordPattern(state.ColourHighWord.data()[colour]);
        const uint16_t pair = wordPattern(state.ColourPairWord.data()[colour]);
        return (pair >> 8) == (pair & 0x00FF) && (state.spanBothPixels != 0 || high == (pair & 0xFF00));
    } else {
        return false;
    }
}

// The byte of colour where paintsOneByte holds.
unsigned char colourByte(const GameState& state, int colour)
{
    return static_cast<unsigned char>(state.ColourPairWord.data()[colour] & 0x00FF);
}

// Sixteen copies of a byte, stored in one go where the machine has 16-byte stores.
struct SixteenBytes {
    uint64_t low, high;
};
SixteenBytes sixteenOf(unsigned char value)
{
    const uint64_t eight = value * 0x0101010101010101ull;
    return {eight, eight};
}

// `width` bytes (at least one) from `first` set to value, as fillBytes sets one row.
[[gnu::always_inline]] inline void fillByteRun(unsigned char* first, int width, unsigned char value)
{
    const auto fill = [&](auto pattern) {
        std::memcpy(first, &pattern, sizeof pattern);
        std::memcpy(first + width - static_cast<std::ptrdiff_t>(sizeof pattern), &pattern, sizeof pattern);
    };
    if (width == 1) {
        *first = value;
    } else if (width <= 4) {
        fill(static_cast<uint16_t>(value * 0x0101u));
    } else if (width <= 8) {
        fill(static_cast<uint32_t>(value * 0x01010101u));
    } else if (width <= 16) {
        fill(value * 0x0101010101010101ull);
    } else {
        const SixteenBytes pattern = sixteenOf(value);
        if (width <= 32) {
            fill(pattern);
            return;
        }
        for (int k = 0; k < width - 16; k += 16)
            std::memcpy(first + k, &pattern, sizeof pattern);
        std::memcpy(first + width - 16, &pattern, sizeof pattern);
    }
}

// A rectangle of bytes, `width` (at least one) across and `rows` (at least one) down from
// `first`, all set to value. A row of 2 to 32 bytes is two stores of 2, 4, 8 or 16 bytes, one at
// its start and one at its end, overlapping where the row is shorter than both; a wider row is
// 16 bytes at a time and then its last 16.
[[gnu::always_inline]] inline void fillBytes(unsigned char* first, int width, int rows, unsigned char value)
{
    unsigned char* const end = first + rows * BYTES_PER_ROW;
    unsigned char* const lastRow = end - BYTES_PER_ROW;
    // Two rows a turn, as storeDown.
    const auto fill = [&](auto pattern) {
        const std::ptrdiff_t tail = width - static_cast<std::ptrdiff_t>(sizeof pattern);
        unsigned char* row = first;
        for (; row < lastRow; row += 2 * BYTES_PER_ROW) {
            std::memcpy(row, &pattern, sizeof pattern);
            std::memcpy(row + tail, &pattern, sizeof pattern);
            std::memcpy(row + BYTES_PER_ROW, &pattern, sizeof pattern);
            std::memcpy(row + BYTES_PER_ROW + tail, &pattern, sizeof pattern);
        }
        if (row == lastRow) {
            std::memcpy(row, &pattern, sizeof pattern);
            std::memcpy(row + tail, &pattern, sizeof pattern);
        }
    };
    if (width == 1) {
        unsigned char* row = first;
        for (; row < lastRow; row += 2 * BYTES_PER_ROW) {
            row[0] = value;
            row[BYTES_PER_ROW] = value;
        }
        if (row == lastRow)
            *row = value;
    } else if (width <= 4) {
        fill(static_cast<uint16_t>(value * 0x0101u));
    } else if (width <= 8) {
        fill(static_cast<uint32_t>(value * 0x01010101u));
    } else if (width <= 16) {
        fill(value * 0x0101010101010101ull);
    } else {
        const SixteenBytes pattern = sixteenOf(value);
        if (width <= 32) {
            fill(pattern);
            return;
        }
        for (unsigned char* row = first; row != end; row += BYTES_PER_ROW) {
            for (int k = 0; k < width - 16; k += 16)
                std::memcpy(row + k, &pattern, sizeof pattern);
            std::memcpy(row + width - 16, &pattern, sizeof pattern);
        }
    }
}

// Column by column, both pixels of a word leave it low | high whatever it held: the left one
// sets the low byte to low, the right one then keeps that byte and or-s in high. With
// spanBothPixels every column's word takes the pair. Only a first column on the right of its
// word, or a last one on the left, paints half a word. Every word is painted once, so the word
// columns go one after the other. The callers have clamped the rows to 8..191 (not empty), put
// the columns within 0..319 (not empty) and the colour within the tables: plain stores.
void paintColumns(GameState& state, int firstColumn, int lastColumn, int rowTop, int rowBottom, int colour)
{
    const uint16_t high = wordPattern(state.ColourHighWord.data()[colour]);
    const uint16_t pair = wordPattern(state.ColourPairWord.data()[colour]);
    const uint16_t low = pair & 0x00FF;
    const int rows = rowBottom - rowTop + 1;
    uint16_t* const row = state.FrameBuffer.data() + rowTop * WORDS_PER_ROW;
    const bool both = state.spanBothPixels != 0;
    // In a colour of one byte the span is a rectangle of bytes.
    if (paintsOneByte(state, colour)) {
        const int firstByte = both ? firstColumn & ~1 : firstColumn;
        const int lastByte = both ? lastColumn | 1 : lastColumn;
        fillBytes(reinterpret_cast<unsigned char*>(row) + firstByte, lastByte - firstByte + 1, rows,
            static_cast<unsigned char>(low));
        return;
    }
    // The columns are not negative, so the shift is the division by 2.
    int firstWord = firstColumn >> 1;
    int lastWord = lastColumn >> 1;
    if (both) {
        for (int word = firstWord; word <= lastWord; ++word)
            storeDown(row + word, rows, pair);
        return;
    }
    if ((firstColumn & 1) != 0)
        paintPixelsDown(row + firstWord++, rows, 0x00FF, high);
    if ((lastColumn & 1) == 0)
        paintPixelsDown(row + lastWord--, rows, 0xFF00, low);
    const auto whole = static_cast<uint16_t>(low | high);
    for (int word = firstWord; word <= lastWord; ++word)
        storeDown(row + word, rows, whole);
}

}  // namespace

bool coloursPaintOneByte(const GameState& state, int count, const int* colours, unsigned char* bytes)
{
    // paintsOneByte for each colour, its two tests as bits that differ, gathered without a branch:
    // the pair's two bytes, and (where only one pixel of a word is painted) the high word against
    // the pair's high byte.
    const unsigned highMask = state.spanBothPixels != 0 ? 0u : 0xFFFFu;
    unsigned differ = 0;
    for (int k = 0; k < count; ++k) {
        const unsigned high = wordPattern(state.ColourHighWord.data()[colours[k]]);
        const unsigned pair = wordPattern(state.ColourPairWord.data()[colours[k]]);
        differ |= ((pair >> 8) ^ (pair & 0x00FFu)) | ((high ^ (pair & 0xFF00u)) & highMask);
        bytes[k] = static_cast<unsigned char>(pair & 0x00FFu);
    }
    return std::endian::native == std::endian::little && differ == 0;
}

void fillColumn(GameState& state, int16_t column, int16_t& rowTop, int16_t& rowBottom, int16_t colour)
{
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
    // The rows are clamped to 8..191 and the column checked above: plain stores from here on.
    uint16_t* const word = state.FrameBuffer.data() + rowTop * WORDS_PER_ROW + column / 2;
    const int rows = rowBottom - rowTop + 1;
    if (state.spanBothPixels != 0)
        storeDown(word, rows, pair);
    else if ((column & 1) != 0)
        paintPixelsDown(word, rows, 0x00FF, high);
    else
        paintPixelsDown(word, rows, 0xFF00, pair & 0x00FF);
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
    if (colour < 0 || colour >= COLOUR_TABLE_SIZE)
        raiseRunError("Subscript out of range");
    // Every check has passed: the rows are clamped, the columns on the screen, the colour in the
    // tables.
    fillColumnsProven(state, firstColumn, lastColumn, rowTop, rowBottom, colour);
}

void fillColumnsProven(GameState& state, int firstColumn, int lastColumn, int rowTop, int rowBottom, int colour)
{
    fillColumnRunsProven(state, 1, &firstColumn, &lastColumn, &rowTop, &rowBottom, &colour);
}

void fillColumnRunsProven(GameState& state, int count, const int* firstColumns, const int* lastColumns,
    const int* rowTops, const int* rowBottoms, const int* colours)
{
    for (int k = 0; k < count; ++k) {
        const int rowTop = std::max(rowTops[k], 8);
        const int rowBottom = std::min(rowBottoms[k], 191);
        if (rowTop > rowBottom || firstColumns[k] > lastColumns[k])
            continue;
        paintColumns(state, firstColumns[k], lastColumns[k], rowTop, rowBottom, colours[k]);
    }
}

void fillByteRunsProven(GameState& state, int count, const int* firstColumns, const int* lastColumns,
    const int* rowTops, const int* rowBottoms, const int* byteIndices, const unsigned char* bytes)
{
    // With spanBothPixels a run takes both bytes of each word it touches: its first byte is held
    // to the left of its word and its last to the right, by a mask rather than a test a run.
    const bool both = state.spanBothPixels != 0;
    const int firstMask = both ? ~1 : ~0;
    const int lastBit = both ? 1 : 0;
    auto* const frame = reinterpret_cast<unsigned char*>(state.FrameBuffer.data());
    for (int k = 0; k < count; ++k) {
        const int rowTop = rowTops[k];
        const int rowBottom = rowBottoms[k];
        if (rowTop > rowBottom || firstColumns[k] > lastColumns[k])
            continue;
        const int firstByte = firstColumns[k] & firstMask;
        const int lastByte = lastColumns[k] | lastBit;
        fillBytes(frame + rowTop * BYTES_PER_ROW + firstByte, lastByte - firstByte + 1, rowBottom - rowTop + 1,
            bytes[byteIndices[k]]);
    }
}

void fillPixelPairProven(
    GameState& state, int wordColumn, int leftTop, int leftBottom, int rightTop, int rightBottom, int colour)
{
    leftTop = std::max(leftTop, 8);
    leftBottom = std::min(leftBottom, 191);
    rightTop = std::max(rightTop, 8);
    rightBottom = std::min(rightBottom, 191);
    const bool left = leftTop <= leftBottom;
    const bool right = rightTop <= rightBottom;
    const uint16_t high = wordPattern(state.ColourHighWord.data()[colour]);
    const uint16_t pair = wordPattern(state.ColourPairWord.data()[colour]);
    const uint16_t low = pair & 0x00FF;
    // The word column is on the screen and the rows clamped: plain stores.
    uint16_t* const column = state.FrameBuffer.data() + wordColumn;
    const auto at = [column](int row) { return column + row * WORDS_PER_ROW; };
    if (state.spanBothPixels != 0) {
        // Either pixel's column stores the pair in the whole word.
        if (left)
            storeDown(at(leftTop), leftBottom - leftTop + 1, pair);
        if (right)
            storeDown(at(rightTop), rightBottom - rightTop + 1, pair);
        return;
    }
    const int bothTop = std::max(leftTop, rightTop);
    const int bothBottom = std::min(leftBottom, rightBottom);
    if (!left || !right || bothTop > bothBottom) {
        // No row has both pixels, so the two columns touch different words.
        if (left)
            paintPixelsDown(at(leftTop), leftBottom - leftTop + 1, 0xFF00, low);
        if (right)
            paintPixelsDown(at(rightTop), rightBottom - rightTop + 1, 0x00FF, high);
        return;
    }
    // A row of both pixels is left low | high, as by fillColumns; each other row is painted once,
    // by its one pixel.
    storeDown(at(bothTop), bothBottom - bothTop + 1, static_cast<uint16_t>(low | high));
    const auto paintOutside = [&](int top, int bottom, uint16_t keep, uint16_t value) {
        if (top < bothTop)
            paintPixelsDown(at(top), bothTop - top, keep, value);
        if (bottom > bothBottom)
            paintPixelsDown(at(bothBottom + 1), bottom - bothBottom, keep, value);
    };
    paintOutside(leftTop, leftBottom, 0xFF00, low);
    paintOutside(rightTop, rightBottom, 0x00FF, high);
}

bool fillSymmetricColumnsProven(
    GameState& state, int centreColumn, int centreRow, const int* halfHeights, int count, int colour)
{
    if (!paintsOneByte(state, colour))
        return false;
    // Row centreRow +- d takes the columns centreColumn +- k for every k whose half height reaches
    // d; the half heights do not grow with k, so those are the columns out to the last such k.
    // Going inwards from the outermost column, each k adds the rows its half height reaches past
    // the next one out's, so each row is painted once, as one run of bytes.
    const bool both = state.spanBothPixels != 0;
    const unsigned char byte = colourByte(state, colour);
    auto* const frame = reinterpret_cast<unsigned char*>(state.FrameBuffer.data());
    // Row centreRow - d is in the view, 8..191, for d from centreRow - 191 to centreRow - 8, and
    // row centreRow + d for d from 8 - centreRow to 191 - centreRow (d = 0 being the row above's),
    // so each k's rows are cut to those ranges once and painted unchecked.
    const int aboveLeast = centreRow - 191, aboveMost = centreRow - 8;
    const int belowLeast = std::max(8 - centreRow, 1), belowMost = 191 - centreRow;
    int reached = -1;  // the half height of the column just outside k
    for (int k = count - 1; k >= 0; --k) {
        if (halfHeights[k] <= reached)
            continue;  // no rows past the next column out's
        const int first = both ? (centreColumn - k) & ~1 : centreColumn - k;
        const int last = both ? (centreColumn + k) | 1 : centreColumn + k;
        const int width = last - first + 1;
        unsigned char* const centre = frame + centreRow * BYTES_PER_ROW + first;
        const int nearest = reached + 1, furthest = halfHeights[k];
        for (int d = std::max(nearest, aboveLeast); d <= std::min(furthest, aboveMost); ++d)
            fillByteRun(centre - d * BYTES_PER_ROW, width, byte);
        for (int d = std::max(nearest, belowLeast); d <= std::min(furthest, belowMost); ++d)
            fillByteRun(centre + d * BYTES_PER_ROW, width, byte);
        reached = furthest;
    }
    return true;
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
