#include "machine/real_mode_memory.h"

#include <gtest/gtest.h>

#include <array>

namespace bf {
namespace {

class RealModeMemoryTest : public ::testing::Test {
protected:
    RealModeMemoryTest()
    {
        memory.mapSegment(0x1000, block);
        memory.mapSegment(0x2000, other);
    }

    uint8_t at(const std::array<std::byte, 64>& bytes, std::size_t i) { return static_cast<uint8_t>(bytes[i]); }

    RealModeMemory memory;
    std::array<std::byte, 64> block{};
    std::array<std::byte, 64> other{};
};

TEST_F(RealModeMemoryTest, ResolvesRangesInsideMappedBlocksOnly)
{
    EXPECT_EQ(memory.resolve(0x1000, 0, 64).data(), block.data());
    EXPECT_EQ(memory.resolve(0x1000, 60, 4).data(), block.data() + 60);
    EXPECT_TRUE(memory.resolve(0x1000, 60, 5).empty());  // runs past the block
    EXPECT_TRUE(memory.resolve(0x3000, 0, 1).empty());   // nothing mapped there
    // The same bytes through another segment:offset pair of the same address.
    EXPECT_EQ(memory.resolve(0x0FFF, 0x0012, 2).data(), block.data() + 2);
    EXPECT_EQ(memory.resolve(0x1001, 0x0000, 2).data(), block.data() + 16);
}

TEST_F(RealModeMemoryTest, PeekAndPokeBytesAndLittleEndianWords)
{
    memory.pokeWord(0x1000, 10, 0xBEEF);
    EXPECT_EQ(at(block, 10), 0xEF);
    EXPECT_EQ(at(block, 11), 0xBE);
    EXPECT_EQ(memory.peekWord(0x1000, 10), 0xBEEF);
    memory.poke(0x1000, 63, 0x42);
    EXPECT_EQ(memory.peek(0x1000, 63), 0x42);

    // Outside mapped memory a read gives 0 and a write goes nowhere.
    memory.poke(0x3000, 0, 7);
    EXPECT_EQ(memory.peek(0x3000, 0), 0);
    memory.pokeWord(0x1000, 63, 0x1234);  // only its low byte lands
    EXPECT_EQ(at(block, 63), 0x34);
    EXPECT_EQ(memory.peekWord(0x1000, 63), 0x0034);
}

TEST_F(RealModeMemoryTest, LaterMapOfASegmentReplacesTheBlock)
{
    std::array<std::byte, 4> replacement{};
    memory.mapSegment(0x1000, replacement);
    memory.poke(0x1000, 1, 9);
    EXPECT_EQ(static_cast<uint8_t>(replacement[1]), 9);
    EXPECT_EQ(at(block, 1), 0);
    EXPECT_TRUE(memory.resolve(0x1000, 4, 1).empty());
}

TEST_F(RealModeMemoryTest, InterruptNineStartsAtTheSystemRoutine)
{
    const FarAddress system{BIOS_KEYBOARD_SEGMENT, BIOS_KEYBOARD_OFFSET};
    EXPECT_EQ(memory.interruptVector(9), system);
    // Offset word at 0000:0024, segment word at 0000:0026.
    EXPECT_EQ(memory.peekWord(0, 0x24), BIOS_KEYBOARD_OFFSET);
    EXPECT_EQ(memory.peekWord(0, 0x26), BIOS_KEYBOARD_SEGMENT);
    EXPECT_EQ(memory.interruptVector(8), (FarAddress{0, 0}));

    memory.setInterruptVector(9, {0x1000, 86});
    EXPECT_EQ(memory.interruptVector(9), (FarAddress{0x1000, 86}));
    EXPECT_EQ(memory.peek(0, 0x24), 86);
    EXPECT_EQ(memory.peekWord(0, 0x26), 0x1000);
    EXPECT_EQ(memory.resolve(0, 0, 1024).size(), 1024u);
    EXPECT_TRUE(memory.resolve(0, 0, 1025).empty());
}

TEST_F(RealModeMemoryTest, MovesBytesBetweenBlocks)
{
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::byte>(i + 1);
    memory.moveBytes(0x1000, 8, 0x2000, 16, 10);
    for (std::size_t i = 0; i < other.size(); ++i)
        EXPECT_EQ(at(other, i), i >= 16 && i < 26 ? i - 8 + 1 : 0) << i;

    other.fill(std::byte{0});
    memory.moveBytes(0x1000, 0, 0x2000, 0, 0);
    EXPECT_EQ(at(other, 0), 0);
}

TEST_F(RealModeMemoryTest, MoveGoesFromTheLowestAddressUp)
{
    // An overlapping move onto the next byte repeats the first byte, as a byte string move does.
    block[0] = std::byte{5};
    block[1] = std::byte{6};
    memory.moveBytes(0x1000, 0, 0x1000, 1, 6);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(at(block, i), 5) << i;
}

TEST_F(RealModeMemoryTest, MoveSkipsBytesOutsideMappedMemory)
{
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::byte>(0x80 + i);
    // Source runs past its block: the bytes beyond it are skipped, the target keeps them.
    other.fill(std::byte{0xAA});
    memory.moveBytes(0x1000, 60, 0x2000, 0, 8);
    EXPECT_EQ(at(other, 3), 0x80 + 63);
    EXPECT_EQ(at(other, 4), 0xAA);
    EXPECT_EQ(at(other, 7), 0xAA);
    // Target runs past its block: only the bytes that land inside it are written.
    memory.moveBytes(0x1000, 0, 0x2000, 62, 4);
    EXPECT_EQ(at(other, 62), 0x80);
    EXPECT_EQ(at(other, 63), 0x81);
    EXPECT_EQ(at(block, 2), 0x82);
    // Both unmapped: nothing happens.
    memory.moveBytes(0x3000, 0, 0x4000, 0, 0xFFFF);
}

}  // namespace
}  // namespace bf
