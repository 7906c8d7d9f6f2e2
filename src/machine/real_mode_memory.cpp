#include "machine/real_mode_memory.h"

#include <algorithm>
#include <stdexcept>

namespace bf {

namespace {

// A real-mode address is segment x 16 + offset, so blocks can be reached through any segment
// that overlaps them, as on the machine.
constexpr uint32_t linear(uint16_t segment, uint16_t offset) { return static_cast<uint32_t>(segment) * 16u + offset; }

constexpr uint16_t vectorOffset(int n)
{
    // INT takes a byte operand: there are 256 vectors of 4 bytes.
    return static_cast<uint16_t>((n & 0xFF) * 4);
}

}  // namespace

RealModeMemory::RealModeMemory()
{
    mapSegment(VECTOR_TABLE_SEGMENT, vectorTable_);
    setInterruptVector(9, {BIOS_KEYBOARD_SEGMENT, BIOS_KEYBOARD_OFFSET});
}

void RealModeMemory::mapSegment(uint16_t segment, std::span<std::byte> block)
{
    if (Block* existing = find(segment)) {
        existing->bytes = block;
        return;
    }
    if (blockCount_ == static_cast<int>(blocks_.size()))
        throw std::length_error("real-mode memory: too many mapped blocks");
    blocks_[static_cast<std::size_t>(blockCount_++)] = {segment, block};
}

RealModeMemory::Block* RealModeMemory::find(uint16_t segment)
{
    for (int i = 0; i < blockCount_; ++i) {
        Block& block = blocks_[static_cast<std::size_t>(i)];
        if (block.segment == segment)
            return &block;
    }
    return nullptr;
}

std::span<std::byte> RealModeMemory::mappedFrom(uint16_t segment, uint16_t offset, std::size_t limit)
{
    const uint32_t start = linear(segment, offset);
    for (int i = 0; i < blockCount_; ++i) {
        Block& block = blocks_[static_cast<std::size_t>(i)];
        const uint32_t base = linear(block.segment, 0);
        if (start >= base && start - base < block.bytes.size()) {
            const std::size_t available = block.bytes.size() - (start - base);
            return block.bytes.subspan(start - base, std::min(available, limit));
        }
    }
    return {};
}

std::span<std::byte> RealModeMemory::resolve(uint16_t segment, uint16_t offset, std::size_t count)
{
    // A range that runs past offset 0xFFFF would wrap around inside the segment, which no
    // contiguous span can express: it counts as unmapped.
    if (static_cast<std::size_t>(offset) + count > 0x10000)
        return {};
    const std::span<std::byte> bytes = mappedFrom(segment, offset, count);
    return bytes.size() == count ? bytes : std::span<std::byte>{};
}

uint8_t RealModeMemory::peek(uint16_t segment, uint16_t offset)
{
    const std::span<std::byte> bytes = resolve(segment, offset, 1);
    return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
}

void RealModeMemory::poke(uint16_t segment, uint16_t offset, uint8_t value)
{
    const std::span<std::byte> bytes = resolve(segment, offset, 1);
    if (!bytes.empty())
        bytes[0] = static_cast<std::byte>(value);
}

uint16_t RealModeMemory::peekWord(uint16_t segment, uint16_t offset)
{
    const uint16_t high = peek(segment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(peek(segment, offset) | (high << 8));
}

void RealModeMemory::pokeWord(uint16_t segment, uint16_t offset, uint16_t value)
{
    poke(segment, offset, static_cast<uint8_t>(value & 0xFF));
    poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

FarAddress RealModeMemory::interruptVector(int n)
{
    const uint16_t at = vectorOffset(n);
    return {peekWord(VECTOR_TABLE_SEGMENT, static_cast<uint16_t>(at + 2)), peekWord(VECTOR_TABLE_SEGMENT, at)};
}

void RealModeMemory::setInterruptVector(int n, FarAddress address)
{
    const uint16_t at = vectorOffset(n);
    pokeWord(VECTOR_TABLE_SEGMENT, at, address.offset);
    pokeWord(VECTOR_TABLE_SEGMENT, static_cast<uint16_t>(at + 2), address.segment);
}

void RealModeMemory::moveBytes(
    uint16_t sourceSegment, uint16_t sourceOffset, uint16_t targetSegment, uint16_t targetOffset, uint16_t count)
{
    // Like a repeated byte string move: offsets advance and wrap within their segments. Runs are
    // taken as whole spans where both sides are mapped, but the bytes are still moved one at a
    // time from the lowest address up, so an overlapping move repeats its pattern as the
    // machine's does.
    std::size_t remaining = count;
    while (remaining > 0) {
        const std::size_t beforeWrap = 0x10000 - std::max<std::size_t>(sourceOffset, targetOffset);
        const std::size_t limit = std::min(remaining, beforeWrap);
        const std::span<std::byte> source = mappedFrom(sourceSegment, sourceOffset, limit);
        const std::span<std::byte> target = mappedFrom(targetSegment, targetOffset, limit);
        std::size_t length = std::min(source.size(), target.size());
        if (length == 0)
            length = 1;  // this byte's source or target is unmapped: it is skipped
        else
            for (std::size_t i = 0; i < length; ++i)
                target[i] = source[i];
        sourceOffset = static_cast<uint16_t>(sourceOffset + length);
        targetOffset = static_cast<uint16_t>(targetOffset + length);
        remaining -= length;
    }
}

}  // namespace bf
