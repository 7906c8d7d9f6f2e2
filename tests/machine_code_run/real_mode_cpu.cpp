/*
 * Runs real-mode x86 code on libx86emu against 1 MiB of memory owned by the object, and records
 * what the code does to the PC around it. A caller loads bytes, sets registers, clears the records
 * and calls runUntilHalt, then inspects memory, registers and records. During the run the library
 * calls back into memoryOrPort for memory and port accesses and into interrupt for interrupts;
 * both find the object through the emulator's private pointer. Port accesses and watched writes
 * are stored with the interrupt flag as it stood at that moment.
 */
#include "machine_code_run/real_mode_cpu.h"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <x86emu.h>
// The library's header names its integer types as macros; they go no further than its own
// declarations.
#undef u8
#undef u16
#undef u32
#undef u64
#undef s8
#undef s16
#undef s32
#undef s64

namespace bf::test {
namespace {

constexpr uint16_t KEYBOARD_DATA_PORT = 0x60;
constexpr uint16_t KEYBOARD_PORT_B = 0x61;
constexpr int KEYBOARD_INTERRUPT = 9;
// Far more instructions than any routine here runs (a repeated string move counts as one): a run
// that gets this far has lost its way.
constexpr uint64_t INSTRUCTION_BUDGET = 10000;

// The low byte of the access type carries the width and the bits above it the kind of access, so
// the width is masked out before comparing.
int accessBits(unsigned type)
{
    switch (type & 0xFF) {
    case X86EMU_MEMIO_16: return 16;
    case X86EMU_MEMIO_32: return 32;
    default: return 8;
    }
}

// Pairs a number with its width so that it can be streamed inline; hexText formats in a stream of
// its own, so the caller's stream keeps its decimal setting.
struct Hex {
    uint32_t value;
    int digits;
};
std::ostream& operator<<(std::ostream& out, Hex hex) { return out << hexText(hex.value, hex.digits); }

}  // namespace

std::string hexText(uint32_t value, int digits)
{
    std::ostringstream text;
    // The width is a minimum: 0x2A with 4 digits gives 002A, while 0x12345 with 4 digits still
    // prints all five.
    text << std::hex << std::uppercase << std::setw(digits) << std::setfill('0') << value;
    return text.str();
}

std::ostream& operator<<(std::ostream& out, const CpuRegisters& r)
{
    return out << "AX " << Hex{r.ax, 4} << " BX " << Hex{r.bx, 4} << " CX " << Hex{r.cx, 4} << " DX " << Hex{r.dx, 4}
               << " SI " << Hex{r.si, 4} << " DI " << Hex{r.di, 4} << " BP " << Hex{r.bp, 4} << " SP " << Hex{r.sp, 4}
               << " DS " << Hex{r.ds, 4} << " ES " << Hex{r.es, 4} << " SS " << Hex{r.ss, 4} << " flags "
               << Hex{r.flags, 4};
}

std::ostream& operator<<(std::ostream& out, const PortAccess& a)
{
    return out << (a.direction == PortAccess::Direction::in ? "in " : "out ") << Hex{a.port, 2} << " = "
               << Hex{a.value, 2} << " (" << a.bits << " bits, interrupts "
               << (a.interruptsEnabled ? "enabled" : "disabled") << ")";
}

RealModeCpu::RealModeCpu() : memory_(MEMORY_SIZE)
{
    // No memory and no port of the host is reachable: every page is this object's own, and every
    // port access comes to memoryOrPort.
    cpu_ = x86emu_new(0, 0);
    if (cpu_ == nullptr)
        throw std::runtime_error("libx86emu: no emulator");
    // The emulator's pages point straight into memory_, so that storage must not be reallocated
    // while cpu_ exists.
    for (uint32_t page = 0; page < MEMORY_SIZE; page += X86EMU_PAGE_SIZE) {
        x86emu_set_page(cpu_, page, memory_.data() + page);
        // Set page by page: a range of several pages in one call leaves all but the first unusable.
        x86emu_set_perm(cpu_, page, page + X86EMU_PAGE_SIZE - 1, X86EMU_PERM_RWX | X86EMU_PERM_VALID);
    }
    // The static callbacks get back to the object through this pointer, so the object must stay at
    // one address.
    cpu_->_private = this;
    // The handler being replaced is kept, because memoryOrPort still needs it to carry out the
    // real memory accesses.
    memoryAccess_ = x86emu_set_memio_handler(cpu_, &RealModeCpu::memoryOrPort);
    x86emu_set_intr_handler(cpu_, &RealModeCpu::interrupt);
}

RealModeCpu::~RealModeCpu() { x86emu_done(cpu_); }

std::span<uint8_t> RealModeCpu::bytes(uint16_t segment, uint16_t offset, std::size_t count)
{
    const uint32_t start = linearAddress(segment, offset);
    // F000:FFFF is the last byte, 0xFFFFF: a count of 1 fits there, a count of 2 throws.
    if (start + count > MEMORY_SIZE)
        throw std::out_of_range("real-mode CPU: beyond 1 MiB");
    return std::span<uint8_t>(memory_).subspan(start, count);
}

void RealModeCpu::load(uint16_t segment, uint16_t offset, std::span<const std::byte> source)
{
    const std::span<uint8_t> target = bytes(segment, offset, source.size());
    std::transform(
        source.begin(), source.end(), target.begin(), [](std::byte b) { return std::to_integer<uint8_t>(b); });
}

CpuRegisters RealModeCpu::registers() const
{
    const x86emu_regs_t& x = cpu_->x86;
    // Filled by position, so the order here must follow the members of CpuRegisters.
    return {x.R_AX, x.R_BX, x.R_CX, x.R_DX, x.R_SI, x.R_DI, x.R_BP, x.R_SP, x.R_DS, x.R_ES, x.R_SS,
        static_cast<uint16_t>(x.R_FLG)};
}

// General registers are written at full 32-bit width, which clears their upper halves. Segment
// registers go through the library so that the base it keeps for each follows the selector. CS and
// IP are left to runUntilHalt.
void RealModeCpu::setRegisters(const CpuRegisters& r)
{
    x86emu_regs_t& x = cpu_->x86;
    x.R_EAX = r.ax;
    x.R_EBX = r.bx;
    x.R_ECX = r.cx;
    x.R_EDX = r.dx;
    x.R_ESI = r.si;
    x.R_EDI = r.di;
    x.R_EBP = r.bp;
    x.R_ESP = r.sp;
    x86emu_set_seg_register(cpu_, x.R_DS_SEL, r.ds);
    x86emu_set_seg_register(cpu_, x.R_ES_SEL, r.es);
    x86emu_set_seg_register(cpu_, x.R_SS_SEL, r.ss);
    x.R_EFLG = r.flags;
}

::testing::AssertionResult RealModeCpu::runUntilHalt(uint16_t segment, uint16_t offset, uint16_t haltedAt)
{
    x86emu_regs_t& x = cpu_->x86;
    x86emu_set_seg_register(cpu_, x.R_CS_SEL, segment);
    x.R_EIP = offset;
    // The last run normally ended halted; without this its flag could pass for a halt of the new
    // run.
    x.mode &= ~_MODE_HALTED;
    strayInterrupts_.clear();
    // The budget counts from the instructions run so far, which the emulator keeps in its TSC.
    cpu_->max_instr = x.R_TSC + INSTRUCTION_BUDGET;
    const unsigned stopped = x86emu_run(cpu_, X86EMU_RUN_MAX_INSTR);

    const bool halted = (x.mode & _MODE_HALTED) != 0;
    // IP has already moved past the one-byte HLT, so haltedAt is the offset after it: for CD 09 F4
    // loaded at 0, HLT sits at 2 and the expected IP is 3. A halt anywhere else is a failure.
    if (stopped == 0 && halted && strayInterrupts_.empty() && x.R_CS == segment && x.R_IP == haltedAt)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the code stopped at " << Hex{x.R_CS, 4} << ":" << Hex{x.R_IP, 4} << " (expected to halt at "
            << Hex{segment, 4} << ":" << Hex{haltedAt, 4} << ")";
    if ((stopped & X86EMU_RUN_MAX_INSTR) != 0)
        failure << ", out of instructions";
    if ((stopped & X86EMU_RUN_NO_EXEC) != 0)
        failure << ", at memory it may not execute";
    if (!halted)
        failure << ", not halted";
    for (int number : strayInterrupts_)
        failure << ", raised interrupt " << number;
    return failure;
}

// Both ends are inclusive linear addresses; the range stays in force when clearRecords empties the
// list.
void RealModeCpu::watchWrites(uint32_t first, uint32_t last)
{
    watchFirst_ = first;
    watchLast_ = last;
}

void RealModeCpu::clearRecords()
{
    portAccesses_.clear();
    watchedWrites_.clear();
}

bool RealModeCpu::interruptsEnabled() const { return (cpu_->x86.R_FLG & F_IF) != 0; }

// Answers port accesses itself and passes memory accesses on to the library's handler. Ports other
// than the two keyboard ones read as 0xFF. A port write is only recorded, so reading port 0x61
// afterwards still gives the value set for the test.
unsigned RealModeCpu::memoryOrPort(x86emu_s* cpu, uint32_t address, uint32_t* value, unsigned type)
{
    auto& self = *static_cast<RealModeCpu*>(cpu->_private);
    const unsigned kind = type & ~0xFFu;
    const int bits = accessBits(type);
    if (kind == X86EMU_MEMIO_I) {
        const auto port = static_cast<uint16_t>(address);
        *value = port == KEYBOARD_DATA_PORT ? self.keyboardData_ : port == KEYBOARD_PORT_B ? self.portB_ : 0xFF;
        self.portAccesses_.push_back({PortAccess::Direction::in, port, *value, bits, self.interruptsEnabled()});
        return 0;
    }
    if (kind == X86EMU_MEMIO_O) {
        self.portAccesses_.push_back(
            {PortAccess::Direction::out, static_cast<uint16_t>(address), *value, bits, self.interruptsEnabled()});
        return 0;
    }
    if (kind == X86EMU_MEMIO_W) {
        // Any overlap counts: a 16-bit write at 35 ends at 36 and so touches a watch on 36 to 39.
        const uint32_t last = address + static_cast<uint32_t>(bits / 8) - 1;
        if (last >= self.watchFirst_ && address <= self.watchLast_)
            self.watchedWrites_.push_back({address, bits, self.interruptsEnabled()});
    }
    return self.memoryAccess_(cpu, address, value, type);
}

// Returning 0 leaves the interrupt to the emulator, returning 1 marks it as dealt with here. The
// stored number makes runUntilHalt fail and name it.
int RealModeCpu::interrupt(x86emu_s* cpu, uint8_t number, unsigned type)
{
    auto& self = *static_cast<RealModeCpu*>(cpu->_private);
    // INT 9 goes through the vector table as on the machine; anything else (a fault, another
    // software interrupt) means the code went wrong, and the run stops there.
    if (number == KEYBOARD_INTERRUPT && (type & 0xFF) == INTR_TYPE_SOFT)
        return 0;
    self.strayInterrupts_.push_back(number);
    x86emu_stop(cpu);
    return 1;
}

}  // namespace bf::test
