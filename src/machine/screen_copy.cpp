#include "machine/screen_copy.h"

#include "machine/machine.h"
#include "machine/real_mode_memory.h"

#include <cstring>
#include <functional>
#include <span>

namespace bf {

namespace {

// Whether a byte move from the lowest address up leaves the same bytes as memmove: always, unless
// the target starts inside the source after its first byte, where the move reads bytes it has
// already written and repeats a pattern.
bool movesAsMemmove(std::span<const std::byte> source, std::span<const std::byte> target)
{
    const std::less<const std::byte*> before;
    return !(before(source.data(), target.data()) && before(target.data(), source.data() + source.size()));
}

}  // namespace

void copyToScreen(GameState&, Machine& machine, uint16_t sourceSegment, uint16_t targetOffset, uint16_t targetSegment,
    uint16_t sourceOffset, uint16_t byteCount)
{
    RealModeMemory& memory = machine.memory();
    // Both whole ranges mapped (none wraps at the end of its segment): one block move. Anything
    // else, a partly unmapped range or a forward overlap, goes byte by byte.
    const std::span<std::byte> source = memory.resolve(sourceSegment, sourceOffset, byteCount);
    const std::span<std::byte> target = memory.resolve(targetSegment, targetOffset, byteCount);
    if (byteCount > 0 && !source.empty() && !target.empty() && movesAsMemmove(source, target))
        std::memmove(target.data(), source.data(), byteCount);
    else
        memory.moveBytes(sourceSegment, sourceOffset, targetSegment, targetOffset, byteCount);
    // The picture now covers whatever text stood in those bytes of the screen.
    if (targetSegment == VIDEO_SEGMENT)
        machine.console().forgetCells(targetOffset, byteCount);
}

}  // namespace bf
