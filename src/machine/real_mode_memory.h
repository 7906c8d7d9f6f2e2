// A small real-mode address map standing in for the PC's memory as machine code sees it. Every
// block of memory a program hands the machine (beside the interrupt vector table and video
// memory, which the PC has of its own) is mapped at offset 0 of a paragraph-aligned segment; a
// segment:offset pair is resolved through the map to the block's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bf {

// The PC's own blocks. Segment 0 holds the interrupt vector table.
inline constexpr uint16_t VECTOR_TABLE_SEGMENT = 0x0000;
inline constexpr uint16_t VIDEO_SEGMENT = 0xA000;
// The system's own keyboard interrupt routine, where interrupt 9 points at power-on.
inline constexpr uint16_t BIOS_KEYBOARD_SEGMENT = 0xF000;
inline constexpr uint16_t BIOS_KEYBOARD_OFFSET = 0xE987;

struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
    friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

class RealModeMemory {
public:
    RealModeMemory();

    // Maps a block of bytes at offset 0 of a segment. A later map of the same segment replaces it.
    void mapSegment(uint16_t segment, std::span<std::byte> block);

    // The bytes from segment:offset on, count of them, or an empty span when that range is not
    // inside a mapped block.
    std::span<std::byte> resolve(uint16_t segment, uint16_t offset, std::size_t count);

    uint8_t peek(uint16_t segment, uint16_t offset);              // 0 outside mapped memory
    void poke(uint16_t segment, uint16_t offset, uint8_t value);  // ignored outside mapped memory
    uint16_t peekWord(uint16_t segment, uint16_t offset);         // little-endian
    void pokeWord(uint16_t segment, uint16_t offset, uint16_t value);

    // Interrupt vector n (offset word at 4n, segment word at 4n + 2 of segment 0).
    FarAddress interruptVector(int n);
    void setInterruptVector(int n, FarAddress address);

    // A byte move of count bytes from sourceSegment:sourceOffset to targetSegment:targetOffset,
    // lowest address first. Bytes whose source or target lies outside mapped memory are skipped.
    void moveBytes(
        uint16_t sourceSegment, uint16_t sourceOffset, uint16_t targetSegment, uint16_t targetOffset, uint16_t count);

private:
    struct Block {
        uint16_t segment = 0;
        std::span<std::byte> bytes;
    };
    Block* find(uint16_t segment);
    // The mapped bytes from segment:offset on, at most limit of them, up to the end of the block
    // that holds the address; empty where it is unmapped.
    std::span<std::byte> mappedFrom(uint16_t segment, uint16_t offset, std::size_t limit);

    std::array<std::byte, 1024> vectorTable_{};
    std::array<Block, 8> blocks_{};
    int blockCount_ = 0;
};

}  // namespace bf
