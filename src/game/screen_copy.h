// The block copy routine's work: the finished picture from the frame buffer into video memory.
#pragma once

#include "machine/real_mode_memory.h"

#include <cstdint>

namespace bf {
class Machine;

// byteCount bytes from `source` to `target`, one at a time from the lowest address up.
void copyToScreen(Machine& machine, FarAddress source, FarAddress target, uint16_t byteCount);

}  // namespace bf
