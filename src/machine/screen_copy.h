// The block copy routine's work: the finished picture from the frame buffer into video memory.
#pragma once

#include <cstdint>

namespace bf {
struct GameState;
class Machine;

// byteCount bytes from sourceSegment:sourceOffset to targetSegment:targetOffset, one at a time
// from the lowest address up, with the routine's arguments in the routine's order.
void copyToScreen(GameState& state, Machine& machine, uint16_t sourceSegment, uint16_t targetOffset,
    uint16_t targetSegment, uint16_t sourceOffset, uint16_t byteCount);

}  // namespace bf
