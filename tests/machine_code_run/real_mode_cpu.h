// A real-mode x86 CPU with 1 MiB of memory and a keyboard controller whose ports the test sets,
// on libx86emu: the machine the handler block and the block copy routine were written for. It
// records every port access and every write into a watched range of memory, each with the
// interrupt flag as it stood, so that a test can hold the code to its port and interrupt
// discipline as well as to its effect on memory.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

struct x86emu_s;

namespace bf::test {

// A real-mode address as a linear one: segment x 16 + offset.
constexpr uint32_t linearAddress(uint16_t segment, uint16_t offset) { return uint32_t{segment} * 16u + offset; }

// value as digits hexadecimal digits, upper case.
std::string hexText(uint32_t value, int digits);

struct CpuRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, sp = 0;
    uint16_t ds = 0, es = 0, ss = 0;
    uint16_t flags = 0;
    friend bool operator==(const CpuRegisters&, const CpuRegisters&) = default;
};
std::ostream& operator<<(std::ostream& out, const CpuRegisters& registers);

// Bit 1 of the flags reads as 1 on every x86.
inline constexpr uint16_t ALWAYS_SET_FLAG = 0x0002;
inline constexpr uint16_t INTERRUPT_FLAG = 0x0200;
inline constexpr uint16_t DIRECTION_FLAG = 0x0400;

struct PortAccess {
    enum class Direction { in, out };
    Direction direction = Direction::in;
    uint16_t port = 0;
    uint32_t value = 0;
    int bits = 8;
    bool interruptsEnabled = false;
    friend bool operator==(const PortAccess&, const PortAccess&) = default;
};
std::ostream& operator<<(std::ostream& out, const PortAccess& access);

struct WatchedWrite {
    uint32_t address = 0;  // linear
    int bits = 8;
    bool interruptsEnabled = false;
};

class RealModeCpu {
public:
    static constexpr uint32_t MEMORY_SIZE = 0x100000;

    RealModeCpu();
    ~RealModeCpu();
    RealModeCpu(const RealModeCpu&) = delete;
    RealModeCpu& operator=(const RealModeCpu&) = delete;

    // All of memory, linear address 0 first; the CPU reads and writes these very bytes.
    std::span<uint8_t> memory() { return memory_; }
    std::span<uint8_t> bytes(uint16_t segment, uint16_t offset, std::size_t count);
    void load(uint16_t segment, uint16_t offset, std::span<const std::byte> bytes);

    CpuRegisters registers() const;
    void setRegisters(const CpuRegisters& registers);

    // Runs from segment:offset until the CPU halts. Succeeds only when it halted with CS:IP just
    // past the HLT that ends the caller's code (haltedAt = that offset + 1), within the
    // instruction budget and without raising any interrupt but 9.
    ::testing::AssertionResult runUntilHalt(uint16_t segment, uint16_t offset, uint16_t haltedAt);

    // What the keyboard controller answers on port 0x60 (the scan code) and port 0x61.
    void setKeyboardData(uint8_t scanCode) { keyboardData_ = scanCode; }
    void setPortB(uint8_t value) { portB_ = value; }

    // Writes that touch linear addresses first to last (inclusive) are recorded from now on.
    void watchWrites(uint32_t first, uint32_t last);
    const std::vector<PortAccess>& portAccesses() const { return portAccesses_; }
    const std::vector<WatchedWrite>& watchedWrites() const { return watchedWrites_; }
    void clearRecords();

private:
    static unsigned memoryOrPort(x86emu_s* cpu, uint32_t address, uint32_t* value, unsigned type);
    static int interrupt(x86emu_s* cpu, uint8_t number, unsigned type);
    bool interruptsEnabled() const;

    std::vector<uint8_t> memory_;
    x86emu_s* cpu_ = nullptr;
    unsigned (*memoryAccess_)(x86emu_s*, uint32_t, uint32_t*, unsigned) = nullptr;
    uint8_t keyboardData_ = 0;
    uint8_t portB_ = 0;
    uint32_t watchFirst_ = 1;
    uint32_t watchLast_ = 0;
    std::vector<PortAccess> portAccesses_;
    std::vector<WatchedWrite> watchedWrites_;
    std::vector<int> strayInterrupts_;
};

}  // namespace bf::test
