#include "render/frame_buffer.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "render/trig_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bf {
namespace {

// Every word starts as 0x1234, so a byte the span should leave alone is seen to keep its value.
constexpr uint16_t BACKGROUND = 0x1234;

class FrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildTables(*state);
        state->FrameBuffer.fill(BACKGROUND);
    }

    uint16_t word(int c, int r) { return state->frameWord(c, r); }

    // A case's start: every word of the buffer different, so that a word painted where it should
    // not be shows, and the span mode the case paints in.
    void startCase(int16_t spanBothPixels)
    {
        for (int k = 0; k < 160 * 200; ++k)
            state->FrameBuffer[k] = static_cast<uint16_t>(k * 40503 + 17);
        state->spanBothPixels = spanBothPixels;
    }

    // The rows of word column c that differ from the background.
    int changedRows(int c)
    {
        int count = 0;
        for (int r = 0; r < 200; ++r)
            count += word(c, r) != BACKGROUND;
        return count;
    }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
};

TEST_F(FrameBufferTest, FillColumnOddColumnChangesOnlyTheHighBytes)
{
    int16_t top = 20, bottom = 30;
    fillColumn(*state, 7, top, bottom, 200);
    for (int r = 20; r <= 30; ++r)
        EXPECT_EQ(word(3, r), 0xC834) << "row " << r;
    EXPECT_EQ(word(3, 19), BACKGROUND);
    EXPECT_EQ(word(3, 31), BACKGROUND);
    EXPECT_EQ(changedRows(3), 11);
    EXPECT_EQ(changedRows(2) + changedRows(4), 0);
}

TEST_F(FrameBufferTest, FillColumnEvenColumnChangesOnlyTheLowBytes)
{
    int16_t top = 20, bottom = 30;
    fillColumn(*state, 6, top, bottom, 200);
    for (int r = 20; r <= 30; ++r)
        EXPECT_EQ(word(3, r), 0x12C8) << "row " << r;
    EXPECT_EQ(changedRows(3), 11);
}

// The right pixel is the word masked to its low byte and ORed with the colour's high word, so
// a high word with a low byte of its own reaches the left pixel too.
TEST_F(FrameBufferTest, FillColumnOddColumnOrsTheWholeHighWord)
{
    state->ColourHighWord[200] = static_cast<int16_t>(0x0C81);
    int16_t top = 20, bottom = 21;
    fillColumn(*state, 7, top, bottom, 200);
    EXPECT_EQ(word(3, 20), 0x0CB5);
    EXPECT_EQ(word(3, 21), 0x0CB5);
}

TEST_F(FrameBufferTest, FillColumnWithBothPixelsPaintsThePair)
{
    state->spanBothPixels = 1;
    int16_t top = 96, bottom = 104;
    fillColumn(*state, 160, top, bottom, 4);
    for (int r = 96; r <= 104; ++r)
        EXPECT_EQ(word(80, r), 0x0404) << "row " << r;
    EXPECT_EQ(changedRows(80), 9);
    EXPECT_EQ(changedRows(79) + changedRows(81), 0);
}

TEST_F(FrameBufferTest, FillColumnClampsTheCallersRows)
{
    int16_t top = 3, bottom = 250;
    fillColumn(*state, 11, top, bottom, 15);
    EXPECT_EQ(top, 8);
    EXPECT_EQ(bottom, 191);
    EXPECT_EQ(word(5, 7), BACKGROUND);
    EXPECT_EQ(word(5, 8), 0x0F34);
    EXPECT_EQ(word(5, 191), 0x0F34);
    EXPECT_EQ(word(5, 192), BACKGROUND);
    EXPECT_EQ(changedRows(5), 184);
}

TEST_F(FrameBufferTest, FillColumnWithAnEmptyRunPaintsNothing)
{
    struct Case {
        int16_t top, bottom;
    };
    for (const Case& run : {Case{195, 300}, Case{50, 40}, Case{0, 5}}) {
        int16_t top = run.top, bottom = run.bottom;
        fillColumn(*state, 100, top, bottom, 9);
        EXPECT_EQ(changedRows(50), 0) << run.top << ".." << run.bottom;
    }
}

// A run of columns painted in one go leaves every word as fillColumn on each
// column in turn does: runs starting and ending on either pixel of a word, one column, the
// screen's edge columns, the whole screen, odd and even counts of rows, rows to be clamped or
// empty, both pixels, and a high word with a low byte of its own (which reaches the left pixel of
// a word painted whole), and the colour words as built, whose one byte fills each row of 1 to 320
// bytes. Each word starts different, so a store to the wrong byte or word shows.
TEST_F(FrameBufferTest, FillColumnsLeavesTheWordsFillColumnLeavesColumnByColumn)
{
    struct Case {
        int16_t first, last, top, bottom;
        int16_t spanBothPixels;
        int16_t highWord;  // of colour 200
    };
    const Case cases[] = {
        {10, 17, 20, 30, 0, 0x4800},
        {11, 18, 20, 30, 0, 0x4800},
        {11, 11, 20, 30, 0, 0x4800},
        {12, 12, 20, 30, 0, 0x4800},
        {11, 12, 50, 50, 0, 0x4800},
        {0, 319, 3, 250, 0, 0x4800},
        {11, 18, 20, 30, 0, 0x0C81},
        {10, 17, 20, 30, 0, 0x0C81},
        {11, 18, 20, 30, 1, 0x4800},
        {12, 12, 20, 30, 1, 0x4800},
        {11, 18, 195, 300, 0, 0x4800},
        {11, 18, 40, 30, 0, 0x4800},
        {20, 19, 20, 30, 0, 0x4800},
        {0, 0, 20, 21, 0, 0x4800},
        {0, 1, 191, 191, 0, 0x0C81},
        {319, 319, 8, 8, 0, 0x0C81},
        {318, 319, 100, 103, 0, 0x4800},
        {1, 318, 7, 9, 0, 0x0C81},
        {0, 319, 189, 192, 1, 0x4800},
        {13, 13, 30, 31, 0, 0x0C81},
        {14, 14, 30, 32, 0, 0x0C81},
        // The colour words as built, 0xC800 and 0xC8C8: every painted pixel is the byte 0xC8.
        {11, 11, 20, 30, 0, toInt16(0xC800 - 65536)},
        {12, 13, 20, 30, 0, toInt16(0xC800 - 65536)},
        {11, 13, 20, 21, 0, toInt16(0xC800 - 65536)},
        {11, 14, 20, 20, 0, toInt16(0xC800 - 65536)},
        {11, 15, 20, 30, 0, toInt16(0xC800 - 65536)},
        {10, 17, 20, 30, 0, toInt16(0xC800 - 65536)},
        {11, 19, 20, 30, 0, toInt16(0xC800 - 65536)},
        {0, 15, 20, 30, 0, toInt16(0xC800 - 65536)},
        {303, 319, 20, 30, 0, toInt16(0xC800 - 65536)},
        {1, 33, 20, 30, 0, toInt16(0xC800 - 65536)},
        {0, 319, 3, 250, 0, toInt16(0xC800 - 65536)},
        {11, 11, 20, 30, 1, toInt16(0xC800 - 65536)},
        {11, 12, 20, 30, 1, toInt16(0xC800 - 65536)},
        {12, 19, 20, 30, 1, toInt16(0xC800 - 65536)},
        {13, 28, 20, 30, 1, toInt16(0xC800 - 65536)},
        {1, 318, 20, 30, 1, toInt16(0xC800 - 65536)},
        // Only the high word's low byte keeps the colour from being one byte.
        {11, 19, 20, 30, 0, toInt16(0xC801 - 65536)},
    };
    const auto start = [&](const Case& run) {
        startCase(run.spanBothPixels);
        state->ColourHighWord[200] = run.highWord;
    };
    for (const Case& run : cases) {
        start(run);
        int16_t expectedTop = run.top, expectedBottom = run.bottom;
        for (int c = run.first; c <= run.last; ++c)
            fillColumn(*state, static_cast<int16_t>(c), expectedTop, expectedBottom, 200);
        const std::vector<uint16_t> expected(state->FrameBuffer.begin(), state->FrameBuffer.end());

        start(run);
        int16_t top = run.top, bottom = run.bottom;
        fillColumns(*state, run.first, run.last, top, bottom, 200);
        const std::vector<uint16_t> painted(state->FrameBuffer.begin(), state->FrameBuffer.end());
        EXPECT_EQ(painted, expected) << "columns " << run.first << ".." << run.last << ", rows " << run.top << ".."
                                     << run.bottom;
        if (run.first <= run.last) {
            EXPECT_EQ(top, expectedTop);
            EXPECT_EQ(bottom, expectedBottom);
        }
    }
}

// Symmetric columns painted as rectangles of bytes leave the words fillColumn on each column
// leaves: one column, all the same height (a rectangle, also 17 to 33 bytes wide), steps of one
// and of many rows, half heights of 0, rows to be clamped, the screen's edge columns, both pixels;
// a colour that is not one byte paints nothing and says so.
TEST_F(FrameBufferTest, SymmetricColumnsLeaveTheWordsOfTheirColumns)
{
    struct Case {
        int centreColumn, centreRow;
        std::vector<int> halfHeights;
        int16_t spanBothPixels;
    };
    const Case cases[] = {
        {100, 100, {0}, 0},
        {101, 100, {5}, 0},
        {100, 100, {4, 4, 4, 4}, 0},
        {101, 100, {8, 8, 7, 5, 2, 0}, 0},
        {100, 50, {30, 29, 29, 10, 10, 9, 0, 0}, 0},
        {160, 100, std::vector<int>(160, 120), 0},
        {120, 100, std::vector<int>(9, 12), 0},
        {121, 100, std::vector<int>(16, 12), 0},
        {120, 100, std::vector<int>(17, 12), 0},
        {121, 100, std::vector<int>(17, 12), 1},
        {150, 20, {40, 35, 20, 5, 1}, 0},
        {150, 185, {40, 35, 20, 5, 1}, 0},
        {3, 100, {6, 5, 3, 1}, 0},
        {316, 100, {6, 5, 3, 1}, 0},
        {150, -10, {30, 25, 20, 19}, 0},
        {150, 210, {30, 25, 20, 19}, 0},
        {150, -30, {30, 25, 20, 19}, 0},
        {150, 230, {30, 25, 20, 19}, 0},
        {60, 100, {92, 91, 91, 3}, 0},
        {60, 99, {91, 91, 84, 83}, 0},
        {61, 8, {0}, 0},
        {61, 191, {0, 0}, 0},
        {101, 100, {8, 8, 7, 5, 2, 0}, 1},
        {100, 100, {8, 8, 7, 5, 2, 0}, 1},
        {3, 10, {6, 5, 3, 1}, 1},
    };
    for (const Case& shape : cases) {
        const int count = static_cast<int>(shape.halfHeights.size());
        startCase(shape.spanBothPixels);
        for (int column = shape.centreColumn - count + 1; column < shape.centreColumn + count; ++column) {
            const int half = shape.halfHeights[static_cast<std::size_t>(std::abs(column - shape.centreColumn))];
            int16_t top = toInt16(shape.centreRow - half), bottom = toInt16(shape.centreRow + half);
            fillColumn(*state, toInt16(column), top, bottom, 200);
        }
        const std::vector<uint16_t> expected(state->FrameBuffer.begin(), state->FrameBuffer.end());

        startCase(shape.spanBothPixels);
        EXPECT_TRUE(fillSymmetricColumnsFast(
            *state, shape.centreColumn, shape.centreRow, shape.halfHeights.data(), count, 200));
        const std::vector<uint16_t> painted(state->FrameBuffer.begin(), state->FrameBuffer.end());
        EXPECT_EQ(painted, expected) << "centre " << shape.centreColumn << ", " << shape.centreRow << ", " << count
                                     << " columns each side, both pixels " << shape.spanBothPixels;
    }

    startCase(cases[3].spanBothPixels);
    state->ColourHighWord[200] = static_cast<int16_t>(0x4800);
    const std::vector<uint16_t> before(state->FrameBuffer.begin(), state->FrameBuffer.end());
    EXPECT_FALSE(fillSymmetricColumnsFast(*state, 101, 100, cases[3].halfHeights.data(), 6, 200));
    EXPECT_EQ(std::vector<uint16_t>(state->FrameBuffer.begin(), state->FrameBuffer.end()), before);
}

// Runs in colours of one byte, painted as rectangles of bytes, leave the words fillColumns leaves
// for each run in turn: every width up to 45 from either pixel of a word, the screen's edge
// columns, rows held at either end (by the caller, for the rectangles), empty runs, both pixels,
// and runs sharing a colour.
TEST_F(FrameBufferTest, ByteRunsLeaveTheWordsOfColumnRuns)
{
    std::vector<int> firsts, lasts, tops, bottoms, indices;
    const auto add = [&](int first, int last, int top, int bottom) {
        firsts.push_back(first);
        lasts.push_back(last);
        tops.push_back(top);
        bottoms.push_back(bottom);
        indices.push_back(static_cast<int>(indices.size() % 3));
    };
    // Runs across the whole screen first, so that the later ones' edges show.
    add(0, 319, -40, 9);
    add(0, 319, 185, 300);
    // Each width on rows of its own, from an even and from an odd column.
    for (int width = 1; width <= 45; ++width) {
        const int top = 8 + 4 * (width - 1);
        add(40, 40 + width - 1, top, top + 1);
        add(101, 101 + width - 1, top + 1, top + 2);
    }
    add(0, 0, 3, 9);
    add(0, 5, 190, 250);
    add(319, 319, 8, 8);
    add(314, 319, 191, 191);
    add(200, 210, 50, 49);
    add(211, 210, 50, 60);
    add(150, 160, 192, 200);
    add(150, 160, 0, 7);
    add(7, 9, 100, 101);
    const int colours[] = {200, 17, 128};
    unsigned char bytes[3];
    const int count = static_cast<int>(firsts.size());
    for (const int16_t both : {0, 1}) {
        startCase(both);
        for (int k = 0; k < count; ++k) {
            const auto at = static_cast<std::size_t>(k);
            int16_t top = toInt16(tops[at]), bottom = toInt16(bottoms[at]);
            fillColumns(*state, toInt16(firsts[at]), toInt16(lasts[at]), top, bottom, toInt16(colours[indices[at]]));
        }
        const std::vector<uint16_t> expected(state->FrameBuffer.begin(), state->FrameBuffer.end());

        startCase(both);
        ASSERT_TRUE(coloursPaintOneByte(*state, both != 0, 3, colours, bytes));
        // Each run's rectangle as fillByteRunsFast takes it.
        std::vector<int> offsets, widths, rows;
        for (int k = 0; k < count; ++k) {
            const auto at = static_cast<std::size_t>(k);
            const int top = std::max(tops[at], 8), bottom = std::min(bottoms[at], 191);
            const int firstByte = both != 0 ? firsts[at] & ~1 : firsts[at];
            const int lastByte = both != 0 ? lasts[at] | 1 : lasts[at];
            offsets.push_back(320 * top + firstByte);
            widths.push_back(lastByte - firstByte + 1);
            rows.push_back(firsts[at] <= lasts[at] ? bottom - top + 1 : 0);
        }
        std::vector<unsigned char> runBytes;
        for (const int index : indices)
            runBytes.push_back(bytes[index]);
        fillByteRunsFast(*state, count, offsets.data(), widths.data(), rows.data(), runBytes.data());
        EXPECT_EQ(std::vector<uint16_t>(state->FrameBuffer.begin(), state->FrameBuffer.end()), expected)
            << "both pixels " << both;
    }
}

// A colour paints one byte where its pair word is that byte twice and, unless both pixels of a
// word take the pair, its high word is that byte alone; one colour that does not is enough.
TEST_F(FrameBufferTest, ColoursPaintOneByteOnlyWhereEveryOneDoes)
{
    struct Case {
        int16_t highWord, pairWord;  // of colour 17
        int16_t spanBothPixels;
        bool oneByte;
    };
    const Case cases[] = {
        {0x1100, 0x1111, 0, true},
        {0x1100, 0x1111, 1, true},
        {0x1101, 0x1111, 0, false},
        {0x1101, 0x1111, 1, true},
        {0x1100, 0x1112, 0, false},
        {0x1100, 0x1211, 1, false},
    };
    const int colours[] = {200, 17, 0};
    for (const Case& c : cases) {
        state->ColourHighWord[17] = c.highWord;
        state->ColourPairWord[17] = c.pairWord;
        state->spanBothPixels = c.spanBothPixels;
        unsigned char bytes[3] = {};
        EXPECT_EQ(coloursPaintOneByte(*state, c.spanBothPixels != 0, 3, colours, bytes), c.oneByte)
            << std::hex << c.highWord << " " << c.pairWord << " both pixels " << c.spanBothPixels;
        EXPECT_EQ(bytes[0], 200);
        EXPECT_EQ(bytes[1], c.pairWord & 0xFF);
        EXPECT_EQ(bytes[2], 0);
    }
}

// As fillColumn, a column off the screen is an error once the rows are clamped and not empty.
TEST_F(FrameBufferTest, FillColumnsOffTheScreenIsAnError)
{
    int16_t top = 20, bottom = 30;
    EXPECT_THROW(fillColumns(*state, -1, 5, top, bottom, 9), RunError);
    EXPECT_THROW(fillColumns(*state, 300, 320, top, bottom, 9), RunError);
    EXPECT_EQ(changedRows(0) + changedRows(150), 0);
    top = 195;
    bottom = 300;
    fillColumns(*state, -1, 320, top, bottom, 9);
    EXPECT_EQ(top, 195);
    EXPECT_EQ(bottom, 191);
}

TEST_F(FrameBufferTest, FillRowPaintsWholeWords)
{
    struct Case {
        int16_t x1, x2;
        int firstWord, lastWord;  // lastWord < firstWord: nothing painted
        int16_t clampedX1, clampedX2;
    };
    const Case cases[] = {
        {155, 166, 77, 83, 155, 166},
        {-20, 400, 0, 159, 0, 319},
        {5, 4, 2, 2, 5, 4},
        {6, 3, 3, 1, 6, 3},
        {-20, -1, 0, -1, 0, -1},  // floor(-1 / 2) is -1: not even word 0
        {400, 500, 200, 159, 400, 319},
    };
    for (const Case& run : cases) {
        state->FrameBuffer.fill(BACKGROUND);
        int16_t x1 = run.x1, x2 = run.x2;
        fillRow(*state, x1, x2, 120, 200);
        EXPECT_EQ(x1, run.clampedX1);
        EXPECT_EQ(x2, run.clampedX2);
        for (int c = 0; c < 160; ++c) {
            const bool painted = c >= run.firstWord && c <= run.lastWord;
            EXPECT_EQ(word(c, 120), painted ? 0xC8C8 : BACKGROUND) << run.x1 << ".." << run.x2 << " word " << c;
            EXPECT_EQ(word(c, 119), BACKGROUND);
            EXPECT_EQ(word(c, 121), BACKGROUND);
        }
    }
}

TEST_F(FrameBufferTest, FillRowIgnoresSpanBothPixels)
{
    state->spanBothPixels = 0;
    int16_t x1 = 7, x2 = 7;
    fillRow(*state, x1, x2, 194, 4);
    EXPECT_EQ(word(3, 194), 0x0404);
}

}  // namespace
}  // namespace bf
