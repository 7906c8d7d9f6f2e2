// The game's keyboard interrupt routine (bytes 86 to 153 of the handler block), provided
// natively: it runs whenever interrupt 9 points into a handler block and a keyboard byte arrives.
#pragma once

#include "machine/real_mode_memory.h"

#include <cstdint>

namespace bf {

inline constexpr uint16_t KEYBOARD_ROUTINE_OFFSET = 86;

// One keyboard byte reaching the routine at entry (segment = the handler block's segment): bit 7
// clear writes 1, set writes 0, into the 16-bit element (byte AND 0x7F) of the table whose
// segment and offset the block holds at its bytes 16 to 19.
void runKeyboardRoutine(RealModeMemory& memory, FarAddress entry, uint8_t byte);

}  // namespace bf
