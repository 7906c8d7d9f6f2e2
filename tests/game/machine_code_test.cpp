/*
 * Checks what loadMachineCode leaves behind: the handler block in HandlerStore, the copy routine's
 * bytes in CopyRoutine, and a read position from which readLevelInteger goes on. The fixture maps
 * the game's tables into real-mode segments first, so the same bytes can be read through the state
 * and through the machine's memory.
 */
#include "game/machine_code.h"

#include "core/game_state.h"
#include "core/level_data.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace {

class MachineCode : public ::testing::Test {
protected:
    void SetUp() override
    {
        bf::mapMachineMemory(*state, machine);
        bf::loadMachineCode(*state, machine);
    }

    uint8_t handlerByte(int i) { return std::to_integer<uint8_t>(state->HandlerStore.bytes()[i]); }

    std::unique_ptr<bf::GameState> state = std::make_unique<bf::GameState>();
    bf::test::HeadlessMachine machine;
};

TEST_F(MachineCode, TablesAreReachableThroughTheirSegments)
{
    bf::RealModeMemory& memory = machine.memory();
    // Equal pointers show that a segment is a window on the table itself, not a copy, so writes
    // through either side are seen by the other.
    EXPECT_EQ(memory.resolve(bf::HANDLER_STORE_SEGMENT, 0, 258).data(), state->HandlerStore.bytes().data());
    EXPECT_EQ(memory.resolve(bf::KEY_TABLE_SEGMENT, 0, 258).data(), state->KeyTable.bytes().data());
    EXPECT_EQ(memory.resolve(bf::FRAME_BUFFER_SEGMENT, 0, 64000).data(), state->FrameBuffer.bytes().data());
    EXPECT_EQ(
        memory.resolve(bf::VIDEO_SEGMENT, 0, 64000).data(), reinterpret_cast<std::byte*>(machine.videoMemory().data()));
}

TEST_F(MachineCode, HandlerBlockIsStoredAndPatchedWithTheKeyTableAddress)
{
    const uint8_t entries[] = {0xE9, 0x1D, 0x00, 0xE9, 0x3C, 0x00};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(handlerByte(i), entries[i]) << "byte " << i;

    // The address is stored low byte first, segment before offset, and the offset is 0 because the
    // table starts its segment.
    EXPECT_EQ(handlerByte(16), bf::KEY_TABLE_SEGMENT & 0xFF);
    EXPECT_EQ(handlerByte(17), bf::KEY_TABLE_SEGMENT >> 8);
    EXPECT_EQ(handlerByte(18), 0);
    EXPECT_EQ(handlerByte(19), 0);
    const uint16_t segment = machine.memory().peekWord(bf::HANDLER_STORE_SEGMENT, 16);
    const uint16_t offset = machine.memory().peekWord(bf::HANDLER_STORE_SEGMENT, 18);
    EXPECT_EQ(machine.memory().resolve(segment, offset, 2).data(), state->KeyTable.bytes().data());

    const auto items = bf::levelData();
    for (int i = 0; i < 154; ++i) {
        // Bytes 16 to 19 hold the patched address and so differ from the level data they were
        // loaded from.
        if (i >= 16 && i < 20)
            continue;
        EXPECT_EQ(handlerByte(i), items[i].number) << "byte " << i;
    }
    for (int i = 154; i < 258; ++i)
        EXPECT_EQ(handlerByte(i), 0) << "byte " << i;
    // Bytes 20 to 23 stay zero until keyboardOn saves the previous vector in them.
    EXPECT_EQ(handlerByte(20), 0);
    EXPECT_EQ(handlerByte(23), 0);
}

TEST_F(MachineCode, CopyRoutineAndReadPosition)
{
    ASSERT_EQ(state->CopyRoutine.size(), 28u);
    // The casts matter where char is signed: 243 and 203 would otherwise compare as negative
    // numbers.
    EXPECT_EQ(static_cast<unsigned char>(state->CopyRoutine.front()), 85);
    EXPECT_EQ(static_cast<unsigned char>(state->CopyRoutine[23]), 243);
    EXPECT_EQ(static_cast<unsigned char>(state->CopyRoutine.back()), 203);
    EXPECT_EQ(bf::readLevelInteger(*state), 0);
    EXPECT_EQ(bf::readLevelInteger(*state), 6);
}

TEST_F(MachineCode, LoadingRestartsTheLevelData)
{
    // Reading one integer and emptying the routine gives the reload something to restore. Position
    // 183 is one more than the 154 handler bytes plus the 28 copy routine bytes.
    bf::readLevelInteger(*state);
    state->CopyRoutine.clear();
    bf::loadMachineCode(*state, machine);
    EXPECT_EQ(state->levelReadPosition, 183);
    EXPECT_EQ(state->CopyRoutine.size(), 28u);
}

}  // namespace
