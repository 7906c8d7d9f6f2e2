/*
 * Checks copyToScreen by mapping the frame buffer and video memory into the machine's segmented
 * address space, filling the source with a known pattern and reading the screen bytes back. The
 * tests cover the picture copy, a zero count and the argument order. Each test gets its own state
 * and machine, because gtest builds the fixture anew.
 */
#include "machine/screen_copy.h"

#include "core/game_state.h"
#include "machine/real_mode_memory.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bf {
namespace {

class ScreenCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.setGraphicsMode();
        machine.memory().mapSegment(FRAME_BUFFER_SEGMENT, state->FrameBuffer.bytes());
        machine.memory().mapSegment(VIDEO_SEGMENT, std::as_writable_bytes(machine.videoMemory()));
        const auto bytes = state->FrameBuffer.bytes();
        // 251 does not divide the 320-byte row, so neighbouring rows differ: byte 2560 holds 50,
        // byte 2880 holds 119.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::byte>(i % 251);
    }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    test::HeadlessMachine machine;
};

TEST_F(ScreenCopyTest, CopiesRows8To199AndLeavesTheStatusLine)
{
    machine.console().locate(1, 1);
    machine.console().print("status", LineEnd::stay);
    machine.console().locate(3, 1);
    machine.console().print("covered", LineEnd::stay);
    const auto video = machine.videoMemory();
    // The view shows later changes too, so the status rows (8 x 320 = 2560 bytes) are copied out
    // before the picture is drawn.
    const std::vector<uint8_t> statusRows(video.begin(), video.begin() + 2560);

    copyToScreen(*state, machine, FRAME_BUFFER_SEGMENT, 2560, VIDEO_SEGMENT, 2560, 61440);

    for (std::size_t i = 0; i < 2560; ++i)
        ASSERT_EQ(video[i], statusRows[i]) << "byte " << i;
    for (std::size_t i = 2560; i < 64000; ++i)
        ASSERT_EQ(video[i], i % 251) << "byte " << i;
    // The picture covers the text below the status line, not the status line itself.
    EXPECT_EQ(machine.console().rowText(1).substr(0, 6), "status");
    EXPECT_EQ(machine.console().cell(3, 1), ' ');
}

TEST_F(ScreenCopyTest, NoBytesCopyNothing)
{
    // The source holds 50 at offset 2560, so even one byte moved would show.
    copyToScreen(*state, machine, FRAME_BUFFER_SEGMENT, 2560, VIDEO_SEGMENT, 2560, 0);
    for (const uint8_t byte : machine.videoMemory())
        ASSERT_EQ(byte, 0);
}

TEST_F(ScreenCopyTest, ArgumentsInTheRoutinesOrder)
{
    // Source offset 100 (fourth argument) to target offset 3000 (second argument).
    copyToScreen(*state, machine, FRAME_BUFFER_SEGMENT, 3000, VIDEO_SEGMENT, 100, 4);
    const auto video = machine.videoMemory();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(video[3000 + i], (100 + i) % 251);
    // A copy that started early or ran long would leave 99 or 104 here.
    EXPECT_EQ(video[2999], 0);
    EXPECT_EQ(video[3004], 0);
}

}  // namespace
}  // namespace bf
