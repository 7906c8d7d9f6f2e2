#include "machine/machine.h"

#include "machine/keyboard_interrupt.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bf {
namespace {

// Where a test maps a handler block and a key table of its own.
constexpr uint16_t BLOCK_SEGMENT = 0x1000;
constexpr uint16_t TABLE_SEGMENT = 0x1020;

// A host whose keyboard bytes become available one per idle pass (the first at once) and whose
// clock moves 0.25 s each idle pass.
class ScriptedHost : public Host {
public:
    float clock() override { return now; }
    void tone(int, int) override { }
    void present(const Screen& screen) override
    {
        ++presents;
        lastPresentInGraphics = screen.graphicsMode;
        firstRowPresented = screen.text->rowText(1);
    }
    void idle() override
    {
        ++idles;
        now += 0.25f;
        if (now >= 86400.0f)
            now -= 86400.0f;
        byteReady = true;
    }
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override
    {
        if (!byteReady || pending.empty())
            return 0;
        byteReady = false;
        bytes[0] = pending.front();
        pending.pop_front();
        return 1;
    }

    std::deque<uint8_t> pending;
    bool byteReady = true;
    float now = 1000.0f;
    int idles = 0;
    int presents = 0;
    bool lastPresentInGraphics = false;
    std::string firstRowPresented;
};

// A machine on a scripted host.
struct Scripted {
    ScriptedHost host;
    Machine machine{host};
};

TEST(MachineTest, GraphicsModeClearsVideoAndSwitchesTheConsole)
{
    Scripted pc;
    Machine& machine = pc.machine;
    machine.console().print("title", LineEnd::stay);
    machine.videoMemory()[100] = 5;
    machine.setGraphicsMode();
    EXPECT_TRUE(machine.graphicsMode());
    EXPECT_EQ(machine.console().columns(), 40);
    EXPECT_EQ(machine.videoMemory()[100], 0);

    // The console draws into the same video memory that segment 0xA000 reaches.
    machine.console().setColour(15);
    machine.console().print("\xDB", LineEnd::stay);  // a full block
    EXPECT_EQ(machine.memory().peek(VIDEO_SEGMENT, 0), 15);
    EXPECT_EQ(machine.memory().peek(VIDEO_SEGMENT, 7 * 320 + 7), 15);
    EXPECT_EQ(machine.memory().resolve(VIDEO_SEGMENT, 0, 64000).data(),
        reinterpret_cast<std::byte*>(machine.videoMemory().data()));

    machine.showFrame();
    EXPECT_EQ(pc.host.presents, 1);
    EXPECT_TRUE(pc.host.lastPresentInGraphics);
}

TEST(MachineTest, TheKeyWaitShowsTheTextScreenFirst)
{
    Scripted pc;
    pc.machine.console().print("title", LineEnd::stay);
    pc.host.pending = {0x1C};
    EXPECT_EQ(pc.machine.waitForKey(), '\r');
    EXPECT_EQ(pc.host.presents, 1);
    EXPECT_FALSE(pc.host.lastPresentInGraphics);
    EXPECT_EQ(pc.host.firstRowPresented.substr(0, 5), "title");
}

struct TypedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string typed;
};

class SystemKeyboardTest : public ::testing::TestWithParam<TypedCase> { };

TEST_P(SystemKeyboardTest, KeyBytesTypeCharacters)
{
    Scripted pc;
    const TypedCase& c = GetParam();
    for (const uint8_t byte : c.bytes)
        pc.machine.keyboardByte(byte);
    std::string typed;
    pc.host.pending = {0x1C, 0x9C};  // Enter ends the list of what was typed
    for (char key = pc.machine.waitForKey(); key != '\r'; key = pc.machine.waitForKey())
        typed += key;
    EXPECT_EQ(typed, c.typed);
}

INSTANTIATE_TEST_SUITE_P(Keys, SystemKeyboardTest,
    ::testing::Values(TypedCase{"Space", {0x39, 0xB9}, " "}, TypedCase{"ShiftAlone", {0x2A, 0xAA}, ""},
        TypedCase{"CtrlAndAltAlone", {0x1D, 0x9D, 0x38, 0xB8}, ""},
        TypedCase{"RightCtrl", {0xE0, 0x1D, 0xE0, 0x9D}, ""},
        TypedCase{"Shift", {0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA, 0x1E}, "aAa"},
        TypedCase{"RightShift", {0x36, 0x02, 0x82, 0xB6, 0x02}, "!1"},
        TypedCase{"CapsLock", {0x3A, 0xBA, 0x10, 0x2A, 0x10, 0xAA}, "Qq"},
        TypedCase{"EscBackspaceTab", {0x01, 0x0E, 0x0F}, "\x1b\b\t"},
        TypedCase{"KeypadUp", {0x48, 0xC8}, std::string(1, '\0')},
        TypedCase{"GreyUp", {0xE0, 0x48, 0xE0, 0xC8}, std::string(1, '\0')},
        TypedCase{"F1", {0x3B}, std::string(1, '\0')},
        TypedCase{"FakeShiftBeforeAGreyKey", {0xE0, 0x2A, 0xE0, 0x48}, std::string(1, '\0')},
        TypedCase{"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, ""},
        TypedCase{"Punctuation", {0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35}, "-=[];'`\\,./"}),
    test::CaseName{});

TEST(MachineTest, KeyBytesReachTheRoutineInterruptNinePointsAt)
{
    Scripted pc;
    Machine& machine = pc.machine;
    std::array<uint8_t, 258> block{};
    std::array<int16_t, 129> table{};
    RealModeMemory& memory = machine.memory();
    memory.mapSegment(BLOCK_SEGMENT, std::as_writable_bytes(std::span(block)));
    memory.mapSegment(TABLE_SEGMENT, std::as_writable_bytes(std::span(table)));
    memory.pokeWord(BLOCK_SEGMENT, 16, TABLE_SEGMENT);
    const FarAddress system = memory.interruptVector(9);
    memory.setInterruptVector(9, {BLOCK_SEGMENT, KEYBOARD_ROUTINE_OFFSET});

    machine.keyboardByte(0x39);
    EXPECT_EQ(table[57], 1);
    machine.keyboardByte(0xB9);
    EXPECT_EQ(table[57], 0);

    // Back on the system routine the keys type characters again, and the table keeps its state.
    memory.setInterruptVector(9, system);
    machine.keyboardByte(0x1E);
    EXPECT_EQ(table[30], 0);
    EXPECT_EQ(machine.waitForKey(), 'a');
}

TEST(MachineTest, WaitForKeyIdlesUntilACharacterIsTyped)
{
    Scripted pc;
    pc.host.pending = {0x2A, 0xAA, 0x9C, 0x1F};  // shift, releases, then S
    EXPECT_EQ(pc.machine.waitForKey(), 's');
    EXPECT_EQ(pc.host.idles, 3);
}

TEST(MachineTest, WaitSecondOrKeyEndsOnAKeyOrAfterOneSecond)
{
    Scripted keyed;
    keyed.host.pending = {0x2A, 0x39};
    keyed.machine.waitSecondOrKey();
    EXPECT_EQ(keyed.host.idles, 1);

    Scripted timed;
    timed.machine.waitSecondOrKey();
    EXPECT_EQ(timed.host.idles, 4);  // 0.25 s a pass: the fourth makes the second full

    // Passing midnight ends the wait at once, although less than a second has gone by.
    Scripted midnight;
    midnight.host.now = 86399.75f;
    midnight.machine.waitSecondOrKey();
    EXPECT_EQ(midnight.host.idles, 1);
}

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// A host whose clock gives its readings in turn, the last one for ever after, one a reading; a
// wait that idles far longer than any of the game's is taken for a freeze.
class ReadingsHost : public Host {
public:
    explicit ReadingsHost(std::vector<float> readings) : readings_(std::move(readings)) { }
    float clock() override
    {
        const float reading = readings_[taken_];
        taken_ = std::min(taken_ + 1, readings_.size() - 1);
        return reading;
    }
    void tone(int, int) override { }
    void present(const Screen&) override { }
    void idle() override
    {
        if (++idles > 1000)
            throw std::runtime_error("the wait never ends");
    }
    std::size_t takeKeyBytes(std::span<uint8_t>) override { return 0; }

    int idles = 0;

private:
    std::vector<float> readings_;
    std::size_t taken_ = 0;
};

TEST(MachineTest, TheGameGetsASoundReadingWhateverTheHostsClockReads)
{
    struct Case {
        const char* name;
        float reading;
        float sound;
    };
    const Case cases[] = {
        {"midnight", 0.0f, 0.0f},
        {"a morning", 36000.25f, 36000.25f},
        {"the least reading above midnight", std::numeric_limits<float>::denorm_min(),
            std::numeric_limits<float>::denorm_min()},
        {"the whole day", 86400.0f, 86400.0f},
        {"not a number", NOT_A_NUMBER, 0.0f},
        {"infinity", INFINITE, 86400.0f},
        {"minus infinity", -INFINITE, 0.0f},
        {"a second before midnight", -1.0f, 0.0f},
        {"the least reading below midnight", -std::numeric_limits<float>::denorm_min(), 0.0f},
        {"a step past the day", 86400.0078125f, 86400.0f},
        {"a day and an hour", 90000.0f, 86400.0f},
        {"the greatest float", std::numeric_limits<float>::max(), 86400.0f},
    };
    for (const Case& c : cases) {
        ReadingsHost host({c.reading});
        Machine machine(host);
        EXPECT_TRUE(clockReadingIsSound(machine.clock())) << c.name;
        EXPECT_EQ(machine.clock(), c.sound) << c.name;
    }
}

TEST(MachineTest, TheWaitForASecondEndsWhateverTheHostsClockReadsInIt)
{
    // From its second reading on each clock reads the same for ever. A reading that is no number,
    // or below the day, is midnight: the clock fell back and the wait is over. One beyond the day
    // is the day's end, more than a second on.
    struct Case {
        const char* name;
        std::vector<float> readings;
        int idles;
    };
    const Case cases[] = {
        {"not a number", {1000.0f, NOT_A_NUMBER}, 0},
        {"infinity", {1000.0f, INFINITE}, 0},
        {"minus infinity", {1000.0f, -INFINITE}, 0},
        {"below the day", {1000.0f, -0.5f}, 0},
        {"past the day", {1000.0f, 90000.0f}, 0},
        {"a steady clock", {1000.0f, 1000.5f, 1001.0f}, 1},
    };
    for (const Case& c : cases) {
        ReadingsHost host(c.readings);
        Machine machine(host);
        EXPECT_NO_THROW(machine.waitSecondOrKey()) << c.name;
        EXPECT_EQ(host.idles, c.idles) << c.name;
    }
}

TEST(MachineTest, RandomNumbersFollowTheFixedGenerator)
{
    Scripted pc;
    RandomGenerator reference;
    EXPECT_EQ(pc.machine.random(), reference.next());
    pc.machine.seedRandom(123.5f);
    reference.seed(123.5f);
    EXPECT_EQ(pc.machine.random(), reference.next());
}

// The key that types a character, as the headless runner presses it at the title.
TEST(MachineTest, TheKeyThatTypesACharacter)
{
    struct Case {
        char c;
        bool found;
        uint8_t code;
        bool shifted;
    };
    for (const Case& k :
        {Case{'a', true, 0x1E, false}, {'A', true, 0x1E, true}, {' ', true, 0x39, false}, {'\r', true, 0x1C, false},
            {'?', true, 0x35, true}, {'1', true, 0x02, false}, {'\xff', false, 0, false}, {'\x01', false, 0, false}}) {
        uint8_t code = 0;
        bool shifted = false;
        EXPECT_EQ(keyTyping(k.c, code, shifted), k.found) << int(k.c);
        if (k.found) {
            EXPECT_EQ(code, k.code) << k.c;
            EXPECT_EQ(shifted, k.shifted) << k.c;
        }
    }
}

}  // namespace
}  // namespace bf
