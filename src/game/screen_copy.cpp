#include "game/screen_copy.h"

#include "machine/machine.h"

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

void copyToScreen(Machine& machine, FarAddress source, FarAddress target, uint16_t byteCount)
{
    RealModeMemory& memory = machine.memory();
    // Both whole ranges mapped (none wraps at the end of its segment): one block move, the
    // library's memmove. Anything else, a partly unmapped range or a forward overlap, goes byte by
    // byte. Callgrind counts the move's rep movsb once a byte, 61,440 instructions for the view,
    // where the processor takes a few hundred cycles: that figure is the counter's, not the move's.
    const std::span<std::byte> from = memory.resolve(source.segment, source.offset, byteCount);
    const std::span<std::byte> to = memory.resolve(target.segment, target.offset, byteCount);
    if (byteCount > 0 && !from.empty() && !to.empty() && movesAsMemmove(from, to))
        std::memmove(to.data(), from.data(), byteCount);
    else
        memory.moveBytes(source.segment, source.offset, target.segment, target.offset, byteCount);
    // The picture now covers whatever text stood in those bytes of the screen.
    if (target.segment == VIDEO_SEGMENT)
        machine.console().forgetCells(target.offset, byteCount);
}

}  // namespace bf
