#include "machine/screen_copy.h"

#include "machine/machine.h"
#include "machine/real_mode_memory.h"

namespace bf {

void copyToScreen(GameState&, Machine& machine, uint16_t sourceSegment, uint16_t targetOffset, uint16_t targetSegment,
    uint16_t sourceOffset, uint16_t byteCount)
{
    machine.memory().moveBytes(sourceSegment, sourceOffset, targetSegment, targetOffset, byteCount);
    // The picture now covers whatever text stood in those bytes of the screen.
    if (targetSegment == VIDEO_SEGMENT)
        machine.console().forgetCells(targetOffset, byteCount);
}

}  // namespace bf
