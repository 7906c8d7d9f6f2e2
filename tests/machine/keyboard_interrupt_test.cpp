#include "machine/keyboard_interrupt.h"

#include <gtest/gtest.h>

#include <array>

namespace bf {
namespace {

// Where a test maps a handler block and a key table of its own.
constexpr uint16_t BLOCK_SEGMENT = 0x1000;
constexpr uint16_t TABLE_SEGMENT = 0x1020;

// A handler block and a key table in their own segments, the block patched with the table's
// address as the loader leaves it.
class KeyboardRoutineTest : public ::testing::Test {
protected:
    KeyboardRoutineTest()
    {
        memory.mapSegment(BLOCK_SEGMENT, std::as_writable_bytes(std::span(block)));
        memory.mapSegment(TABLE_SEGMENT, std::as_writable_bytes(std::span(table)));
        memory.pokeWord(BLOCK_SEGMENT, 16, TABLE_SEGMENT);
        memory.pokeWord(BLOCK_SEGMENT, 18, 0);
    }

    void deliver(std::initializer_list<uint8_t> bytes)
    {
        for (const uint8_t byte : bytes)
            runKeyboardRoutine(memory, entry, byte);
    }

    RealModeMemory memory;
    std::array<uint8_t, 258> block{};
    std::array<int16_t, 129> table{};
    FarAddress entry{BLOCK_SEGMENT, KEYBOARD_ROUTINE_OFFSET};
};

TEST_F(KeyboardRoutineTest, PressWritesOneAndReleaseWritesZero)
{
    deliver({0x48});
    EXPECT_EQ(table[72], 1);
    deliver({0x1D});
    EXPECT_EQ(table[29], 1);
    deliver({0xC8});
    EXPECT_EQ(table[72], 0);
    EXPECT_EQ(table[29], 1);  // the other key is still held
    deliver({0x9D});
    EXPECT_EQ(table[29], 0);
    deliver({0x7F});
    EXPECT_EQ(table[127], 1);
    EXPECT_EQ(table[128], 0);
}

TEST_F(KeyboardRoutineTest, PrefixBytesAreTakenAsReleasesOfTheirOwnElements)
{
    table[96] = 1;
    table[97] = 1;
    deliver({0xE0, 0x48});
    EXPECT_EQ(table[96], 0);
    EXPECT_EQ(table[72], 1);
    deliver({0xE0, 0xC8});
    EXPECT_EQ(table[96], 0);
    EXPECT_EQ(table[72], 0);
    deliver({0xE1});
    EXPECT_EQ(table[97], 0);
}

TEST_F(KeyboardRoutineTest, TheTableIsFoundThroughThePatchedAddress)
{
    // The table placed at offset 0x10 of a segment 1 below: the same bytes, other address.
    memory.pokeWord(BLOCK_SEGMENT, 16, TABLE_SEGMENT - 1);
    memory.pokeWord(BLOCK_SEGMENT, 18, 0x10);
    deliver({0x01});
    EXPECT_EQ(table[1], 1);

    // Elements are 16-bit words, low byte first.
    memory.pokeWord(BLOCK_SEGMENT, 16, TABLE_SEGMENT);
    memory.pokeWord(BLOCK_SEGMENT, 18, 1);  // one byte on: element 2 straddles 2 and 3
    table[2] = 0;
    table[3] = 0;
    deliver({0x02});
    EXPECT_EQ(table[2], 0x0100);
    EXPECT_EQ(table[3], 0);
}

}  // namespace
}  // namespace bf
