// Span primitives into the two-pixel frame buffer.
#include "render/frame_buffer.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "core/simd.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace bf {

namespace {
constexpr std::ptrdiff_t WORDS_PER_ROW = 160;
constexpr int COLOUR_TABLE_SIZE = decltype(GameState::ColourHighWord)::size;
static_assert(decltype(GameState::ColourPairWord)::size == COLOUR_TABLE_SIZE);

constexpr std::ptrdiff_t BYTES_PER_ROW = 2 * WORDS_PER_ROW;

// pattern stored `rows` times (at least one) down from `first`, a row apart, and where BOTH_ENDS
// again `tail` bytes on in each row. Two rows a turn: a column is mostly a few rows, and the
// loop's own count and branch would otherwise cost as much as the stores.
template <bool BOTH_ENDS = false, class Pattern>
[[gnu::always_inline]] inline void storeDown(unsigned char* first, int rows, Pattern pattern, std::ptrdiff_t tail = 0)
{
    const auto store = [&](unsigned char* at) {
        std::memcpy(at, &pattern, sizeof pattern);
        if constexpr (BOTH_ENDS)
            std::memcpy(at + tail, &pattern, sizeof pattern);
    };
    unsigned char* const last = first + (rows - 1) * BYTES_PER_ROW;
    unsigned char* row = first;
    for (; row < last; row += 2 * BYTES_PER_ROW) {
        store(row);
        store(row + BYTES_PER_ROW);
    }
    if (row == last)
        store(row);
}

// One pixel of each of `rows` words (at least one) down from `word`: the word keeps its bits in
// `keep` and takes value's bits.
void paintPixelsDown(uint16_t* word, int rows, uint16_t keep, uint16_t value)
{
    for (; rows > 0; --rows, word += WORDS_PER_ROW)
        *word = static_cast<uint16_t>((*word & keep) | value);
}

// A rectangle of bytes, `width` (at least one) across and `rows` (at least one) down from
// `first`, all set to value. A row of 2 to 32 bytes is two stores of 2, 4, 8 or 16 bytes, one at
// its start and one at its end, overlapping where the row is shorter than both; a wider row is
// 16 bytes at a time, as lanes, and then its last 16.
[[gnu::always_inline]] inline void fillBytes(unsigned char* first, int width, int rows, unsigned char value)
{
    const auto ends = [&](auto pattern) {
        storeDown<true>(first, rows, pattern, width - static_cast<std::ptrdiff_t>(sizeof pattern));
    };
    if (width == 1) {
        storeDown(first, rows, value);
    } else if (width <= 4) {
        ends(static_cast<uint16_t>(value * 0x0101u));
    } else if (width <= 8) {
        ends(static_cast<uint32_t>(value * 0x01010101u));
    } else if (width <= 16) {
        ends(value * 0x0101010101010101ull);
    } else if (width <= 32) {
        ends(lanesOf<WordLanes>(value * 0x0101u));
    } else {
        const WordLanes pattern = lanesOf<WordLanes>(value * 0x0101u);
        for (unsigned char* row = first; row != first + rows * BYTES_PER_ROW; row += BYTES_PER_ROW) {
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
// columns go one after the other. The caller has clamped the rows to 8..191 (not empty), put the
// columns within 0..319 (not empty) and the colour within the tables: plain stores.
void paintColumns(GameState& state, int firstColumn, int lastColumn, int rowTop, int rowBottom, int colour)
{
    const uint16_t high = wordPattern(state.ColourHighWord.data()[colour]);
    const uint16_t pair = wordPattern(state.ColourPairWord.data()[colour]);
    const uint16_t low = pair & 0x00FF;
    const int rows = rowBottom - rowTop + 1;
    uint16_t* const row = state.FrameBuffer.data() + rowTop * WORDS_PER_ROW;
    const auto wordsDown = [&](int firstWord, int lastWord, uint16_t value) {
        for (int word = firstWord; word <= lastWord; ++word)
            storeDown(reinterpret_cast<unsigned char*>(row + word), rows, value);
    };
    // The columns are not negative, so the shift is the division by 2.
    int firstWord = firstColumn >> 1;
    int lastWord = lastColumn >> 1;
    if (state.spanBothPixels != 0) {
        wordsDown(firstWord, lastWord, pair);
        return;
    }
    if ((firstColumn & 1) != 0)
        paintPixelsDown(row + firstWord++, rows, 0x00FF, high);
    if ((lastColumn & 1) == 0)
        paintPixelsDown(row + lastWord--, rows, 0xFF00, low);
    wordsDown(firstWord, lastWord, static_cast<uint16_t>(low | high));
}

}  // namespace

bool coloursPaintOneByte(const GameState& state, bool bothPixels, int count, const int* colours, unsigned char* bytes)
{
    // A pixel is the byte of the buffer at its column, the left one of a word the low one. Where
    // the colour's pair word is one byte twice and its high word that byte alone, as the tables
    // are built, every pixel fillColumn paints (with spanBothPixels, both pixels of its word)
    // takes that byte, and every other byte keeps its own. The two tests as bits that differ,
    // gathered over the colours without a branch; the high word is not read where both pixels
    // take the pair.
    const unsigned highMask = bothPixels ? 0u : 0xFFFFu;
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
    fillColumns(state, column, column, rowTop, rowBottom, colour);
}

void fillColumns(
    GameState& state, int16_t firstColumn, int16_t lastColumn, int16_t& rowTop, int16_t& rowBottom, int16_t colour)
{
    if (rowTop < FIRST_VIEW_ROW)
        rowTop = FIRST_VIEW_ROW;
    if (rowBottom > LAST_VIEW_ROW)
        rowBottom = LAST_VIEW_ROW;
    if (rowTop > rowBottom)
        return;
    // A column off the screen would land in a neighbouring row of the buffer.
    if (firstColumn < 0 || lastColumn > 319)
        raiseRunError("Subscript out of range");
    if (firstColumn > lastColumn)
        return;
    if (colour < 0 || colour >= COLOUR_TABLE_SIZE)
        raiseRunError("Subscript out of range");
    // Every check has passed: the rows are clamped, the columns on the screen, the colour in the
    // tables.
    paintColumns(state, firstColumn, lastColumn, rowTop, rowBottom, colour);
}

void fillByteRunsFast(
    GameState& state, int count, const int* offsets, const int* widths, const int* rows, const unsigned char* bytes)
{
    auto* const frame = reinterpret_cast<unsigned char*>(state.FrameBuffer.data());
    for (int k = 0; k < count; ++k) {
        if (rows[k] > 0)
            fillBytes(frame + offsets[k], widths[k], rows[k], bytes[k]);
    }
}

bool fillSymmetricColumnsFast(
    GameState& state, int centreColumn, int centreRow, const int* halfHeights, int count, int colour)
{
    const bool both = state.spanBothPixels != 0;
    unsigned char byte = 0;
    if (!coloursPaintOneByte(state, both, 1, &colour, &byte))
        return false;
    // Row centreRow +- d takes the columns centreColumn +- k for every k whose half height reaches
    // d; the half heights do not grow with k, so those are the columns out to the last such k.
    // Going inwards from the outermost column, each k adds the rows its half height reaches past
    // the next one out's, above the centre and below it, each a rectangle of bytes painted once.
    auto* const frame = reinterpret_cast<unsigned char*>(state.FrameBuffer.data());
    // Row centreRow - d is in the view, 8..191, for d from centreRow - 191 to centreRow - 8, and
    // row centreRow + d for d from 8 - centreRow to 191 - centreRow (d = 0 being the row above's),
    // so each k's rows are cut to those ranges once and painted unchecked.
    const int aboveLeast = centreRow - LAST_VIEW_ROW, aboveMost = centreRow - FIRST_VIEW_ROW;
    const int belowLeast = std::max(FIRST_VIEW_ROW - centreRow, 1), belowMost = LAST_VIEW_ROW - centreRow;
    int reached = -1;  // the half height of the column just outside k
    for (int k = count - 1; k >= 0; --k) {
        if (halfHeights[k] <= reached)
            continue;  // no rows past the next column out's
        const int first = firstByteOf(centreColumn - k, both);
        const int last = lastByteOf(centreColumn + k, both);
        unsigned char* const centre = frame + centreRow * BYTES_PER_ROW + first;
        const int nearest = reached + 1, furthest = halfHeights[k];
        const int aboveNear = std::max(nearest, aboveLeast), aboveFar = std::min(furthest, aboveMost);
        if (aboveNear <= aboveFar)
            fillBytes(centre - aboveFar * BYTES_PER_ROW, last - first + 1, aboveFar - aboveNear + 1, byte);
        const int belowNear = std::max(nearest, belowLeast), belowFar = std::min(furthest, belowMost);
        if (belowNear <= belowFar)
            fillBytes(centre + belowNear * BYTES_PER_ROW, last - first + 1, belowFar - belowNear + 1, byte);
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
