// The handler block and the block copy routine, as loadMachineCode placed and patched them, run on
// a real-mode x86 CPU whose memory holds the same address map the machine gives the game's tables.
// Every step is taken on both sides, the bytes on the CPU and the native keyboardOn, keyboardOff,
// keyboard routine or copyToScreen on the machine, and afterwards the CPU's whole memory must be
// the machine's: the same bytes in every mapped block and nothing written anywhere else but the
// stack. The CPU also holds the code to what the PC asks of it: the keyboard controller's ports
// read and acknowledged in order, the vector written with interrupts off, the caller's registers
// kept.
#include "machine_code_run/real_mode_cpu.h"

#include "core/game_state.h"
#include "core/level_data.h"
#include "game/keyboard_handler.h"
#include "game/machine_code.h"
#include "game/screen_copy.h"
#include "machine/keyboard_interrupt.h"
#include "support/case_name.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using bf::test::CpuRegisters;
using bf::test::hexText;
using bf::test::linearAddress;
using bf::test::PortAccess;
using bf::test::RealModeCpu;

// What the game's program had around the machine code, placed clear of the vector table and the
// mapped blocks: the caller's code, the copy routine's text and the stack below HandlerStore, the
// caller's own data above the frame buffer.
constexpr uint16_t CALLER_SEGMENT = 0x0050;
constexpr uint16_t COPY_ROUTINE_SEGMENT = 0x0060;
constexpr uint16_t STACK_SEGMENT = 0x0100;
constexpr uint16_t STACK_TOP = 0x1000;
constexpr uint16_t PROGRAM_DATA_SEGMENT = 0x3000;

constexpr uint16_t INSTALL_ENTRY = 0;
constexpr uint16_t REMOVE_ENTRY = 3;
constexpr uint8_t KEYBOARD_INTERRUPT = 9;
constexpr uint16_t KEYBOARD_VECTOR = 4 * KEYBOARD_INTERRUPT;
constexpr uint16_t SAVED_VECTOR = 20;

// Caller code, assembled by hand: pushes, a far call or an interrupt, and a halt that ends the run.
class CallerCode {
public:
    CallerCode& pushWord(uint16_t value) { return emit({0x68, low(value), high(value)}); }
    CallerCode& callFar(uint16_t segment, uint16_t offset)
    {
        return emit({0x9A, low(offset), high(offset), low(segment), high(segment)});
    }
    // The caller takes its arguments off the stack itself: ADD SP, 2 x count.
    CallerCode& dropArguments(int count) { return emit({0x83, 0xC4, static_cast<uint8_t>(2 * count)}); }
    CallerCode& interrupt(uint8_t number) { return emit({0xCD, number}); }
    CallerCode& halt() { return emit({0xF4}); }

    std::span<const std::byte> bytes() const { return std::as_bytes(std::span(bytes_)); }
    uint16_t size() const { return static_cast<uint16_t>(bytes_.size()); }

private:
    static uint8_t low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
    static uint8_t high(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
    CallerCode& emit(std::initializer_list<uint8_t> code)
    {
        bytes_.insert(bytes_.end(), code);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// A program in the middle of its work: every register distinct, BH not zero, DS and ES on data of
// its own (non-zero bytes outside every mapped block, so neither is the copy's source or target),
// so that a lost segment override, a segment register left unset, a byte register left unset or
// a register not restored shows.
CpuRegisters programRegisters(uint16_t flags)
{
    return {.ax = 0x4A4B,
        .bx = 0xB3B4,
        .cx = 0xC5C6,
        .dx = 0xD7D8,
        .si = 0x5152,
        .di = 0xD1D2,
        .bp = 0xB9BA,
        .sp = STACK_TOP,
        .ds = PROGRAM_DATA_SEGMENT,
        .es = PROGRAM_DATA_SEGMENT + 0x0800,
        .ss = STACK_SEGMENT,
        .flags = static_cast<uint16_t>(flags | bf::test::ALWAYS_SET_FLAG)};
}

// Carry, parity, auxiliary carry, zero, sign and overflow set, as an interrupted program may have
// them, with interrupts enabled and the direction flag set.
constexpr uint16_t BUSY_FLAGS =
    0x0001 | 0x0004 | 0x0010 | 0x0040 | 0x0080 | 0x0800 | bf::test::INTERRUPT_FLAG | bf::test::DIRECTION_FLAG;

std::string text(bf::FarAddress address) { return hexText(address.segment, 4) + ":" + hexText(address.offset, 4); }

struct Block {
    const char* name;
    uint16_t segment;
    std::span<const std::byte> bytes;
};

class MachineCodeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        bf::mapMachineMemory(*state, machine);
        bf::loadMachineCode(*state, machine);
        // Every byte the address map leaves out, the stack included, and every vector but the
        // keyboard's holds something other than 0, so that code which reads the wrong word never
        // finds the 0 the right one may hold.
        std::span<uint8_t> all = cpu.memory();
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<uint8_t>(1 + i % 253);
        for (int n = 0; n < 256; ++n) {
            if (n != KEYBOARD_INTERRUPT) {
                const auto both = static_cast<uint16_t>(n << 8 | n);
                machine.memory().setInterruptVector(
                    n, {static_cast<uint16_t>(0x4040 | both), static_cast<uint16_t>(0x8080 | both)});
            }
        }
        // A picture in the frame buffer and an older one on the screen, and key table words that
        // are neither 0 nor 1 in either byte: every byte moved or stored, or not, shows.
        std::span<std::byte> frame = state->FrameBuffer.bytes();
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::byte>(i % 251);
        std::span<uint8_t> screen = machine.videoMemory();
        for (std::size_t i = 0; i < screen.size(); ++i)
            screen[i] = static_cast<uint8_t>(255 - i % 251);
        for (int k = 0; k < state->KeyTable.size; ++k)
            state->KeyTable[k] = static_cast<int16_t>(0x5A00 + k);
        loadBlocks();
        cpu.load(COPY_ROUTINE_SEGMENT, 0, std::as_bytes(std::span(state->CopyRoutine)));
        cpu.watchWrites(linearAddress(bf::VECTOR_TABLE_SEGMENT, KEYBOARD_VECTOR),
            linearAddress(bf::VECTOR_TABLE_SEGMENT, KEYBOARD_VECTOR + 3));
    }

    // The blocks of the machine's address map, as the native side holds them now.
    std::vector<Block> blocks()
    {
        return {{"vector table", bf::VECTOR_TABLE_SEGMENT, machine.memory().resolve(bf::VECTOR_TABLE_SEGMENT, 0, 1024)},
            {"HandlerStore", bf::HANDLER_STORE_SEGMENT, state->HandlerStore.bytes()},
            {"KeyTable", bf::KEY_TABLE_SEGMENT, state->KeyTable.bytes()},
            {"FrameBuffer", bf::FRAME_BUFFER_SEGMENT, state->FrameBuffer.bytes()},
            {"video memory", bf::VIDEO_SEGMENT, std::as_bytes(machine.videoMemory())}};
    }

    void loadBlocks()
    {
        for (const Block& block : blocks())
            cpu.load(block.segment, 0, block.bytes);
    }

    // Runs the caller's code on the CPU from the given registers, with the port and write records
    // cleared first; memory as it stood at the start is kept for memoryMatchesNative.
    ::testing::AssertionResult run(const CallerCode& code, const CpuRegisters& entry)
    {
        cpu.load(CALLER_SEGMENT, 0, code.bytes());
        before.assign(cpu.memory().begin(), cpu.memory().end());
        cpu.setRegisters(entry);
        cpu.clearRecords();
        return cpu.runUntilHalt(CALLER_SEGMENT, 0, code.size());
    }

    // The CPU's memory after a step taken on both sides: every mapped block as the native side
    // holds it, every other byte as it was before the run, the stack aside.
    ::testing::AssertionResult memoryMatchesNative()
    {
        std::vector<uint8_t> expected = before;
        for (const Block& block : blocks())
            std::transform(block.bytes.begin(), block.bytes.end(), expected.begin() + linearAddress(block.segment, 0),
                [](std::byte b) { return std::to_integer<uint8_t>(b); });
        const std::span<const uint8_t> actual = cpu.memory();
        const uint32_t stackFirst = linearAddress(STACK_SEGMENT, 0);
        const uint32_t stackEnd = linearAddress(STACK_SEGMENT, STACK_TOP);
        if (std::equal(actual.begin(), actual.begin() + stackFirst, expected.begin()) &&
            std::equal(actual.begin() + stackEnd, actual.end(), expected.begin() + stackEnd))
            return ::testing::AssertionSuccess();

        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        int differences = 0;
        for (uint32_t at = 0; at < actual.size(); ++at) {
            if ((at >= stackFirst && at < stackEnd) || actual[at] == expected[at])
                continue;
            if (++differences <= 8)
                failure << "\n  " << where(at) << ": run " << hexText(actual[at], 2) << ", native "
                        << hexText(expected[at], 2);
        }
        return failure << "\n  " << differences << " bytes differ";
    }

    std::string where(uint32_t at)
    {
        for (const Block& block : blocks()) {
            const uint32_t base = linearAddress(block.segment, 0);
            if (at >= base && at - base < block.bytes.size())
                return std::string(block.name) + " byte " + std::to_string(at - base) + " (" +
                    hexText(block.segment, 4) + ":" + hexText(at - base, 4) + ")";
        }
        return "linear " + hexText(at, 5);
    }

    uint16_t cpuWord(uint16_t segment, uint16_t offset)
    {
        const std::span<const uint8_t> word = cpu.bytes(segment, offset, 2);
        return static_cast<uint16_t>(word[0] | word[1] << 8);
    }
    bf::FarAddress cpuKeyboardVector()
    {
        return {
            cpuWord(bf::VECTOR_TABLE_SEGMENT, KEYBOARD_VECTOR + 2), cpuWord(bf::VECTOR_TABLE_SEGMENT, KEYBOARD_VECTOR)};
    }
    bf::FarAddress cpuSavedVector()
    {
        return {cpuWord(bf::HANDLER_STORE_SEGMENT, SAVED_VECTOR + 2), cpuWord(bf::HANDLER_STORE_SEGMENT, SAVED_VECTOR)};
    }

    // A far call into one of the block's entries, taken on the CPU from a caller with the
    // direction flag set (the entries clear it themselves) and the carry set (a borrow taken in
    // where a register is cleared shows), and natively by the given procedure.
    void callEntry(uint16_t entry, void (*native)(bf::GameState&, bf::Machine&))
    {
        const CpuRegisters caller = programRegisters(BUSY_FLAGS);
        ASSERT_TRUE(run(CallerCode().callFar(bf::HANDLER_STORE_SEGMENT, entry).halt(), caller));
        native(*state, machine);
        ASSERT_TRUE(memoryMatchesNative());

        expectCallerKept(caller);
        EXPECT_NE(cpu.registers().flags & bf::test::INTERRUPT_FLAG, 0) << "interrupts left disabled";
        EXPECT_TRUE(cpu.portAccesses().empty());
        // Both words of the vector are written while no interrupt can find it half-written.
        EXPECT_FALSE(cpu.watchedWrites().empty());
        for (const bf::test::WatchedWrite& write : cpu.watchedWrites())
            EXPECT_FALSE(write.interruptsEnabled) << "vector written at " << hexText(write.address, 5);
    }

    // What a far-called routine leaves as it found it: the stack, DS and BP.
    void expectCallerKept(const CpuRegisters& caller)
    {
        const CpuRegisters after = cpu.registers();
        EXPECT_EQ(after.ss, caller.ss);
        EXPECT_EQ(after.sp, caller.sp);
        EXPECT_EQ(after.ds, caller.ds);
        EXPECT_EQ(after.bp, caller.bp);
    }

    std::unique_ptr<bf::GameState> state = std::make_unique<bf::GameState>();
    bf::test::HeadlessMachine machine;
    RealModeCpu cpu;
    std::vector<uint8_t> before;
};

TEST_F(MachineCodeRun, TheBlocksDataSlotsHoldNothingButTheKeyTableAddress)
{
    // As carried, bytes 6 to 31 are zero: reserved, the patch slots and the saved vector.
    const auto items = bf::levelData();
    for (int i = 6; i < 32; ++i)
        EXPECT_EQ(items[static_cast<std::size_t>(i)].number, 0) << "level data byte " << i;

    const std::span<const uint8_t> block = cpu.bytes(bf::HANDLER_STORE_SEGMENT, 0, state->HandlerStore.bytes().size());
    EXPECT_EQ(cpuWord(bf::HANDLER_STORE_SEGMENT, 16), bf::KEY_TABLE_SEGMENT);
    EXPECT_EQ(cpuWord(bf::HANDLER_STORE_SEGMENT, 18), 0);
    for (std::size_t i = 6; i < block.size(); ++i) {
        const bool patched = i >= 16 && i < 20;
        const bool code = i >= 32 && i < 154;
        if (!patched && !code) {
            EXPECT_EQ(block[i], 0) << "HandlerStore byte " << i;
        }
    }
}

struct VectorCase {
    const char* name;
    bf::FarAddress vector;
};
void PrintTo(const VectorCase& c, std::ostream* out) { *out << c.name; }

class InstallAndRemove : public MachineCodeRun, public ::testing::WithParamInterface<VectorCase> { };

TEST_P(InstallAndRemove, MoveTheVectorAsNativeEntriesDo)
{
    const bf::FarAddress previous = GetParam().vector;
    machine.memory().setInterruptVector(KEYBOARD_INTERRUPT, previous);
    loadBlocks();

    ASSERT_NO_FATAL_FAILURE(callEntry(INSTALL_ENTRY, bf::keyboardOn));
    EXPECT_EQ(text(cpuKeyboardVector()), text({bf::HANDLER_STORE_SEGMENT, bf::KEYBOARD_ROUTINE_OFFSET}));
    EXPECT_EQ(text(cpuSavedVector()), text(previous));

    ASSERT_NO_FATAL_FAILURE(callEntry(REMOVE_ENTRY, bf::keyboardOff));
    EXPECT_EQ(text(cpuKeyboardVector()), text(previous));
}

INSTANTIATE_TEST_SUITE_P(Vectors, InstallAndRemove,
    ::testing::Values(VectorCase{"TheSystemRoutine", {bf::BIOS_KEYBOARD_SEGMENT, bf::BIOS_KEYBOARD_OFFSET}},
        VectorCase{"AnotherRoutine", {0x1234, 0xABCD}}),
    bf::test::CaseName{});

// Where the block's bytes 16 to 19 say KeyTable lies. The address map puts it at offset 0 of its
// own segment, so the routine's read of the offset word sees 0, as does a read of any of the
// block's reserved words; the same bytes reached through an earlier segment and an offset with
// both bytes set show which word the routine really adds.
struct TableAddressCase {
    const char* name;
    bf::FarAddress address;
};
void PrintTo(const TableAddressCase& c, std::ostream* out) { *out << c.name; }

class KeyboardInterrupt : public MachineCodeRun, public ::testing::WithParamInterface<TableAddressCase> {
protected:
    void SetUp() override
    {
        MachineCodeRun::SetUp();
        const bf::FarAddress table = GetParam().address;
        machine.memory().pokeWord(bf::HANDLER_STORE_SEGMENT, 16, table.segment);
        machine.memory().pokeWord(bf::HANDLER_STORE_SEGMENT, 18, table.offset);
        loadBlocks();
        ASSERT_NO_FATAL_FAILURE(callEntry(INSTALL_ENTRY, bf::keyboardOn));
    }

    // One byte from the keyboard controller: an interrupt 9 on the CPU with the byte on port 0x60,
    // the same byte through the machine natively.
    void deliver(uint8_t scanCode, uint8_t portB)
    {
        SCOPED_TRACE("byte " + hexText(scanCode, 2));
        cpu.setKeyboardData(scanCode);
        cpu.setPortB(portB);
        // CX runs through 0 and 1 as well, where a loop or a jump on CX would show.
        CpuRegisters interrupted = programRegisters(BUSY_FLAGS);
        interrupted.cx = static_cast<uint16_t>(deliveries++ % 3 == 0 ? 0xC5C6 : scanCode & 0x7F);
        ASSERT_TRUE(run(CallerCode().interrupt(KEYBOARD_INTERRUPT).halt(), interrupted));
        machine.keyboardByte(scanCode);
        ASSERT_TRUE(memoryMatchesNative());
        ASSERT_EQ(cpu.registers(), interrupted);

        // The byte read, the keyboard interface acknowledged through port B (bits 7 and 1 set,
        // then bit 7 cleared), the interrupt controller told the interrupt has ended: all with
        // interrupts enabled.
        const auto raised = static_cast<uint8_t>(portB | 0x82);
        const std::vector<PortAccess> acknowledged = {{PortAccess::Direction::in, 0x60, scanCode, 8, true},
            {PortAccess::Direction::in, 0x61, portB, 8, true}, {PortAccess::Direction::out, 0x61, raised, 8, true},
            {PortAccess::Direction::out, 0x61, static_cast<uint8_t>(raised & 0x7F), 8, true},
            {PortAccess::Direction::out, 0x20, 0x20, 8, true}};
        ASSERT_EQ(cpu.portAccesses(), acknowledged);
    }

    int deliveries = 0;

    int16_t cpuKey(int element)
    {
        return static_cast<int16_t>(cpuWord(bf::KEY_TABLE_SEGMENT, static_cast<uint16_t>(2 * element)));
    }
};

// Port B as the keyboard interface may answer it: bits 7 and 1 clear, set, and mixed.
constexpr uint8_t PORT_B_VALUES[] = {0x00, 0x4D, 0x82, 0xFF, 0x31};

TEST_P(KeyboardInterrupt, WritesKeysAsNativeDoes)
{
    constexpr uint8_t script[] = {
        0x48, 0xC8,                          // Up arrow pressed and released
        0xE0, 0x48, 0xE0, 0xC8,              // grey Up: the prefix reads as a release of element 96
        0x1D, 0x38, 0x9D,                    // Ctrl and Alt held, Ctrl released
        0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5,  // Pause
        0x7F, 0xFF, 0x7E,                    // the table's last element, then its neighbour held
        0x00, 0x80, 0x01,                    // element 0, then Esc held
        0xE0, 0x1D,                          // right Ctrl held
    };
    int delivered = 0;
    for (uint8_t scanCode : script)
        ASSERT_NO_FATAL_FAILURE(deliver(scanCode, PORT_B_VALUES[delivered++ % std::size(PORT_B_VALUES)]));

    // Held: Ctrl, Alt, element 126, Esc. Released or written by a prefix: the rest. Element 128
    // is never written.
    for (int held : {29, 56, 126, 1})
        EXPECT_EQ(cpuKey(held), 1) << "element " << held;
    for (int released : {72, 96, 97, 69, 127, 0})
        EXPECT_EQ(cpuKey(released), 0) << "element " << released;
    EXPECT_EQ(cpuKey(128), 0x5A80);

    for (int scanCode = 0; scanCode < 256; ++scanCode)
        ASSERT_NO_FATAL_FAILURE(
            deliver(static_cast<uint8_t>(scanCode), PORT_B_VALUES[delivered++ % std::size(PORT_B_VALUES)]));
}

INSTANTIATE_TEST_SUITE_P(Tables, KeyboardInterrupt,
    ::testing::Values(TableAddressCase{"AsLoaded", {bf::KEY_TABLE_SEGMENT, 0}},
        TableAddressCase{"ThroughAnEarlierSegment", {static_cast<uint16_t>(bf::KEY_TABLE_SEGMENT - 0x12), 0x0120}}),
    bf::test::CaseName{});

struct CopyCall {
    const char* name;
    uint16_t sourceSegment, targetOffset, targetSegment, sourceOffset, byteCount;
};

void PrintTo(const CopyCall& call, std::ostream* out) { *out << call.name; }

class CopyRoutine : public MachineCodeRun, public ::testing::WithParamInterface<CopyCall> { };

TEST_P(CopyRoutine, MovesTheBytesAsCopyToScreenDoes)
{
    const CopyCall& call = GetParam();
    const CpuRegisters caller = programRegisters(bf::test::INTERRUPT_FLAG);
    CallerCode code;
    for (uint16_t argument :
        {call.sourceSegment, call.targetOffset, call.targetSegment, call.sourceOffset, call.byteCount})
        code.pushWord(argument);
    ASSERT_TRUE(run(code.callFar(COPY_ROUTINE_SEGMENT, 0).dropArguments(5).halt(), caller));
    bf::copyToScreen(
        machine, {call.sourceSegment, call.sourceOffset}, {call.targetSegment, call.targetOffset}, call.byteCount);
    EXPECT_TRUE(memoryMatchesNative());
    expectCallerKept(caller);
    EXPECT_TRUE(cpu.portAccesses().empty());

    // On the screen: the source's bytes in the target range, the old picture everywhere else.
    const std::span<const uint8_t> screen = cpu.bytes(bf::VIDEO_SEGMENT, 0, machine.videoMemory().size());
    const std::span<const uint8_t> source = cpu.bytes(call.sourceSegment, call.sourceOffset, call.byteCount);
    int wrong = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const std::size_t moved = i - call.targetOffset;
        const bool inTarget = i >= call.targetOffset && moved < call.byteCount;
        wrong += screen[i] != (inTarget ? source[moved] : static_cast<uint8_t>(255 - i % 251));
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, CopyRoutine,
    ::testing::Values(
        // copyToScreen's own call: the view, from row 8 of the frame buffer to row 8 of the screen.
        CopyCall{"TheView", bf::FRAME_BUFFER_SEGMENT, 2560, bf::VIDEO_SEGMENT, 2560, 61440},
        // Every argument different, so that each is seen to be taken from its own place.
        CopyCall{"EveryArgumentDifferent", bf::FRAME_BUFFER_SEGMENT, 3001, bf::VIDEO_SEGMENT, 17, 1001},
        // A source segment with no bit in common with the target's (nor with the caller's AX).
        CopyCall{"FromAnotherBlock", bf::KEY_TABLE_SEGMENT, 5000, bf::VIDEO_SEGMENT, 9, 240},
        CopyCall{"NothingToCopy", bf::FRAME_BUFFER_SEGMENT, 2560, bf::VIDEO_SEGMENT, 2560, 0}),
    bf::test::CaseName{});

}  // namespace
