/*
 * Checks copyToScreen, which moves bytes from one segment and offset to another and keeps the text
 * console in step with the picture drawn over it. The first tests use the fixture's patterned
 * frame buffer and look at video memory directly. The parameterised test runs copyToScreen and the
 * memory's own moveBytes on two identical machines and compares both buffers byte for byte, so
 * moveBytes defines the right answer for overlaps, wraps and unmapped addresses.
 */
#include "game/screen_copy.h"

#include "core/game_state.h"
#include "game/machine_code.h"
#include "machine/real_mode_memory.h"
#include "support/case_name.h"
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
        // 251 has no factor in common with the row length of 320, so a copy shifted by a row shows
        // up: byte 0 is 0 but byte 320 is 69.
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
    // This has to be a copy taken before the call, since video looks at the live memory that the
    // call changes.
    const std::vector<uint8_t> statusRows(video.begin(), video.begin() + 2560);

    // 2560 bytes are the top 8 rows of 320 pixels, and 61440 bytes are the other 192.
    copyToScreen(machine, {FRAME_BUFFER_SEGMENT, 2560}, {VIDEO_SEGMENT, 2560}, 61440);

    for (std::size_t i = 0; i < 2560; ++i)
        ASSERT_EQ(video[i], statusRows[i]) << "byte " << i;
    for (std::size_t i = 2560; i < 64000; ++i)
        ASSERT_EQ(video[i], i % 251) << "byte " << i;
    // The picture covers the text below the status line, not the status line itself.
    EXPECT_EQ(machine.console().rowText(1).substr(0, 6), "status");
    // Text row 3 covers pixel rows 16 to 23, inside the copied area, so its characters are gone
    // from the console as well.
    EXPECT_EQ(machine.console().cell(3, 1), ' ');
}

TEST_F(ScreenCopyTest, NoBytesCopyNothing)
{
    // A count of 0 means no bytes, not a whole segment of 65536.
    copyToScreen(machine, {FRAME_BUFFER_SEGMENT, 2560}, {VIDEO_SEGMENT, 2560}, 0);
    for (const uint8_t byte : machine.videoMemory())
        ASSERT_EQ(byte, 0);
}

TEST_F(ScreenCopyTest, CopiesFromTheSourceAddressToTheTargetAddress)
{
    // Different offsets show that each address is used for its own side: byte 100 lands on 3000.
    // The neighbours 2999 and 3004 catch a copy that starts early or runs long.
    copyToScreen(machine, {FRAME_BUFFER_SEGMENT, 100}, {VIDEO_SEGMENT, 3000}, 4);
    const auto video = machine.videoMemory();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(video[3000 + i], (100 + i) % 251);
    EXPECT_EQ(video[2999], 0);
    EXPECT_EQ(video[3004], 0);
}

// copyToScreen moves whole blocks where it can; every move must leave exactly the bytes that the
// routine's byte move leaves, lowest address first, including the overlapping and the partly
// unmapped ones.
struct MoveCase {
    const char* name;
    uint16_t sourceSegment, sourceOffset, targetSegment, targetOffset, count;
};

// No shared setup here, because the test builds its own pair of machines.
class ScreenCopyMove : public ::testing::TestWithParam<MoveCase> { };

TEST_P(ScreenCopyMove, LeavesTheBytesOfAByteMove)
{
    const MoveCase& move = GetParam();
    struct Machine {
        std::unique_ptr<GameState> state = std::make_unique<GameState>();
        test::HeadlessMachine machine;
        Machine()
        {
            machine.setGraphicsMode();
            machine.memory().mapSegment(FRAME_BUFFER_SEGMENT, state->FrameBuffer.bytes());
            machine.memory().mapSegment(VIDEO_SEGMENT, std::as_writable_bytes(machine.videoMemory()));
            const auto bytes = state->FrameBuffer.bytes();
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::byte>(i % 251);
            const auto video = machine.videoMemory();
            // A different period and offset from the frame buffer's pattern, so that a byte left
            // unwritten seldom looks like a copied one.
            for (std::size_t i = 0; i < video.size(); ++i)
                video[i] = static_cast<uint8_t>(i % 239 + 7);
        }
    } copied, moved;
    copyToScreen(
        copied.machine, {move.sourceSegment, move.sourceOffset}, {move.targetSegment, move.targetOffset}, move.count);
    moved.machine.memory().moveBytes(
        move.sourceSegment, move.sourceOffset, move.targetSegment, move.targetOffset, move.count);

    // Both buffers are compared in full, since some cases write to the frame buffer and a stray
    // write could land in either.
    const auto frameCopied = copied.state->FrameBuffer.bytes();
    const auto frameMoved = moved.state->FrameBuffer.bytes();
    for (std::size_t i = 0; i < frameCopied.size(); ++i)
        ASSERT_EQ(frameCopied[i], frameMoved[i]) << move.name << ": frame buffer byte " << i;
    const auto videoCopied = copied.machine.videoMemory();
    const auto videoMoved = moved.machine.videoMemory();
    for (std::size_t i = 0; i < videoCopied.size(); ++i)
        ASSERT_EQ(videoCopied[i], videoMoved[i]) << move.name << ": video byte " << i;
}

constexpr uint16_t FB = FRAME_BUFFER_SEGMENT;
constexpr uint16_t VIDEO = VIDEO_SEGMENT;

// In the forward overlaps a byte move reads bytes it has already written: moving 100 to 101
// spreads byte 100 over the next 5000 bytes, and moving by 320 repeats the first row. A block move
// that preserved the source would differ. 63000 + 2000 ends 1000 bytes past the 64000 of video
// memory. From offset 65000 only 536 bytes remain in the segment, so the last 464 are read from
// offset 0 onward.
INSTANTIATE_TEST_SUITE_P(Moves, ScreenCopyMove,
    ::testing::Values(MoveCase{"TheGamesCopy", FB, 2560, VIDEO, 2560, 61440},
        MoveCase{"TheWholeScreen", FB, 0, VIDEO, 0, 64000},
        MoveCase{"OneByteForwardOntoItself", FB, 100, FB, 101, 5000},
        MoveCase{"ARowForwardOntoItself", FB, 0, FB, 320, 20000}, MoveCase{"BackwardOntoItself", FB, 500, FB, 20, 9000},
        MoveCase{"OntoItselfExactly", FB, 40, FB, 40, 300},
        MoveCase{"TargetPastVideoMemory", FB, 0, VIDEO, 63000, 2000},
        MoveCase{"SourcePastTheFrameBuffer", FB, 63900, VIDEO, 0, 1000},
        MoveCase{"OffsetsWrappingInTheSegment", FB, 65000, VIDEO, 100, 1000},
        MoveCase{"FromUnmappedMemory", 0x3000, 0, VIDEO, 0, 500},
        MoveCase{"VideoMemoryToTheFrameBuffer", VIDEO, 10, FB, 3, 4000}),
    test::CaseName{});

}  // namespace
}  // namespace bf
