// Loading the two machine-code routines from the level data.
#pragma once

namespace bf {
struct GameState;
class Platform;

// Reads the handler block into HandlerStore (through the real-mode memory), patches in where
// KeyTable lives, and reads the block copy routine into CopyRoutine.
void loadMachineCode(GameState& state, Platform& platform);

} // namespace bf
