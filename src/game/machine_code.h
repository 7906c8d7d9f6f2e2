// Loading the two machine-code routines from the level data, and where the tables they reach
// lie in the machine's real-mode memory.
#pragma once

#include <cstdint>

namespace bf {
struct GameState;
class Machine;

// The segments of the game's tables, each at its offset 0.
inline constexpr uint16_t HANDLER_STORE_SEGMENT = 0x1000;
inline constexpr uint16_t KEY_TABLE_SEGMENT = 0x1020;
inline constexpr uint16_t FRAME_BUFFER_SEGMENT = 0x2000;

// Gives HandlerStore, KeyTable, FrameBuffer and video memory their segments in the machine's
// real-mode memory, so that the machine code's addresses reach them.
void mapMachineMemory(GameState& state, Machine& machine);

// Reads the handler block into HandlerStore (through the real-mode memory), patches in where
// KeyTable lives, and reads the block copy routine into CopyRoutine.
void loadMachineCode(GameState& state, Machine& machine);

}  // namespace bf
