#include "render/frame_buffer.h"

#include "core/game_state.h"
#include "host/headless_host.h"
#include "machine/real_mode_memory.h"
#include "render/trig_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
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
            EXPECT_EQ(word(c, 120), painted ? 0xC8C8 : BACKGROUND)
                << run.x1 << ".." << run.x2 << " word " << c;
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

class ScreenCopyTest : public FrameBufferTest {
protected:
    void SetUp() override
    {
        FrameBufferTest::SetUp();
        platform.setGraphicsMode();
        platform.memory().mapSegment(FRAME_BUFFER_SEGMENT, state->FrameBuffer.bytes());
        platform.memory().mapSegment(VIDEO_SEGMENT, std::as_writable_bytes(platform.videoMemory()));
        const auto bytes = state->FrameBuffer.bytes();
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::byte>(i % 251);
    }

    HeadlessPlatform platform;
};

TEST_F(ScreenCopyTest, CopiesRows8To199AndLeavesTheStatusLine)
{
    platform.console().locate(1, 1);
    platform.console().print("status", LineEnd::stay);
    platform.console().locate(3, 1);
    platform.console().print("covered", LineEnd::stay);
    const auto video = platform.videoMemory();
    const std::vector<uint8_t> statusRows(video.begin(), video.begin() + 2560);

    copyToScreen(*state, platform, FRAME_BUFFER_SEGMENT, 2560, VIDEO_SEGMENT, 2560, 61440);

    for (std::size_t i = 0; i < 2560; ++i)
        ASSERT_EQ(video[i], statusRows[i]) << "byte " << i;
    for (std::size_t i = 2560; i < 64000; ++i)
        ASSERT_EQ(video[i], i % 251) << "byte " << i;
    // The picture covers the text below the status line, not the status line itself.
    EXPECT_EQ(platform.console().rowText(1).substr(0, 6), "status");
    EXPECT_EQ(platform.console().cell(3, 1), ' ');
}

TEST_F(ScreenCopyTest, NoBytesCopyNothing)
{
    copyToScreen(*state, platform, FRAME_BUFFER_SEGMENT, 2560, VIDEO_SEGMENT, 2560, 0);
    for (const uint8_t byte : platform.videoMemory())
        ASSERT_EQ(byte, 0);
}

TEST_F(ScreenCopyTest, ArgumentsInTheRoutinesOrder)
{
    // Source offset 100 (fourth argument) to target offset 3000 (second argument).
    copyToScreen(*state, platform, FRAME_BUFFER_SEGMENT, 3000, VIDEO_SEGMENT, 100, 4);
    const auto video = platform.videoMemory();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(video[3000 + i], (100 + i) % 251);
    EXPECT_EQ(video[2999], 0);
    EXPECT_EQ(video[3004], 0);
}

} // namespace
} // namespace bf
