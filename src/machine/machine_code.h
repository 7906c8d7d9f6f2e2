// Loading the two machine-code routines from the level data.
#pragma once

namespace bf {
struct GameState;
class Machine;

// Gives HandlerStore, KeyTable, FrameBuffer and video memory their segments in the machine's
// real-mode memory, so that the machine code's addresses reach them.
void mapMachineMemory(GameState& state, Machine& machine);

// Reads the handler block into HandlerStore (through the real-mode memory), patches in where
// KeyTable lives, and reads the block copy routine into CopyRoutine.
void loadMachineCode(GameState& state, Machine& machine);

}  // namespace bf
