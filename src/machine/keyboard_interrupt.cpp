#include "machine/keyboard_interrupt.h"

namespace bf {

namespace {
// Where the handler block keeps the table's address (patched in when the block is loaded).
constexpr uint16_t TABLE_SEGMENT_AT = 16;
constexpr uint16_t TABLE_OFFSET_AT = 18;
}  // namespace

void runKeyboardRoutine(RealModeMemory& memory, FarAddress entry, uint8_t byte)
{
    // The routine addresses its block through its own code segment, whatever the entry offset.
    const uint16_t tableSegment = memory.peekWord(entry.segment, TABLE_SEGMENT_AT);
    const uint16_t tableOffset = memory.peekWord(entry.segment, TABLE_OFFSET_AT);
    // Bit 7 marks a release; the prefix bytes 0xE0 and 0xE1 are taken as releases of 96 and 97.
    const uint16_t state = (byte & 0x80) ? 0 : 1;
    const auto element = static_cast<uint16_t>(byte & 0x7F);
    // The element's address is a 16-bit sum, wrapping within the segment as on the machine.
    memory.pokeWord(tableSegment, static_cast<uint16_t>(tableOffset + 2 * element), state);
}

}  // namespace bf
