#include "machine/machine.h"

#include "machine/keyboard_interrupt.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace bf {
namespace {

// A backend whose keyboard bytes arrive one per pump and whose clock moves 0.25 s each idle pass.
class ScriptedPlatform : public Platform {
public:
    void showFrame() override {}
    float clock() override { return now; }
    void idle() override
    {
        ++idles;
        now += 0.25f;
        if (now >= 86400.0f)
            now -= 86400.0f;
    }
    void tone(int, int) override {}

    std::deque<uint8_t> pending;
    float now = 1000.0f;
    int idles = 0;
    int textModeSnapshots = 0;
    std::string firstRowOnLeaving;

protected:
    void pumpEvents() override
    {
        if (!pending.empty()) {
            keyboardByte(pending.front());
            pending.pop_front();
        }
    }
    void leavingTextMode() override
    {
        ++textModeSnapshots;
        firstRowOnLeaving = console().rowText(1);
    }
};

TEST(PlatformTest, GraphicsModeClearsVideoAndSwitchesTheConsole)
{
    ScriptedPlatform platform;
    platform.console().print("title", LineEnd::stay);
    platform.videoMemory()[100] = 5;
    platform.setGraphicsMode();
    EXPECT_EQ(platform.textModeSnapshots, 1);
    EXPECT_EQ(platform.firstRowOnLeaving.substr(0, 5), "title");
    EXPECT_TRUE(platform.graphicsMode());
    EXPECT_EQ(platform.console().columns(), 40);
    EXPECT_EQ(platform.videoMemory()[100], 0);

    // The console draws into the same video memory that segment 0xA000 reaches.
    platform.console().setColour(15);
    platform.console().print("\xDB", LineEnd::stay);  // a full block
    EXPECT_EQ(platform.memory().peek(VIDEO_SEGMENT, 0), 15);
    EXPECT_EQ(platform.memory().peek(VIDEO_SEGMENT, 7 * 320 + 7), 15);
    EXPECT_EQ(platform.memory().resolve(VIDEO_SEGMENT, 0, 64000).data(),
              reinterpret_cast<std::byte*>(platform.videoMemory().data()));
}

struct TypedCase {
    std::vector<uint8_t> bytes;
    std::string typed;
};

class SystemKeyboardTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(SystemKeyboardTest, KeyBytesTypeCharacters)
{
    ScriptedPlatform platform;
    const TypedCase& c = GetParam();
    for (const uint8_t byte : c.bytes)
        platform.keyboardByte(byte);
    std::string typed;
    platform.pending.push_back(0x1C);  // Enter ends the list of what was typed
    platform.pending.push_back(0x9C);
    for (std::string key = platform.waitForKey(); key != "\r"; key = platform.waitForKey())
        typed += key;
    EXPECT_EQ(typed, c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SystemKeyboardTest,
    ::testing::Values(
        TypedCase{{0x39, 0xB9}, " "},                       // space
        TypedCase{{0x2A, 0xAA}, ""},                        // a shift key alone
        TypedCase{{0x1D, 0x9D, 0x38, 0xB8}, ""},            // Ctrl and Alt alone
        TypedCase{{0xE0, 0x1D, 0xE0, 0x9D}, ""},            // right Ctrl
        TypedCase{{0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA, 0x1E}, "aAa"},
        TypedCase{{0x36, 0x02, 0x82, 0xB6, 0x02}, "!1"},    // right shift
        TypedCase{{0x3A, 0xBA, 0x10, 0x2A, 0x10, 0xAA}, "Qq"},  // Caps Lock
        TypedCase{{0x01, 0x0E, 0x0F}, "\x1b\b\t"},
        TypedCase{{0x48, 0xC8}, std::string(1, '\0')},      // keypad Up
        TypedCase{{0xE0, 0x48, 0xE0, 0xC8}, std::string(1, '\0')},  // grey Up
        TypedCase{{0x3B}, std::string(1, '\0')},            // F1
        TypedCase{{0xE0, 0x2A, 0xE0, 0x48}, std::string(1, '\0')},  // fake shift before a grey key
        TypedCase{{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, ""},  // Pause
        TypedCase{{0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35},
                  "-=[];'`\\,./"}));

TEST(PlatformTest, KeyBytesReachTheRoutineInterruptNinePointsAt)
{
    ScriptedPlatform platform;
    std::array<uint8_t, 258> block{};
    std::array<int16_t, 129> table{};
    RealModeMemory& memory = platform.memory();
    memory.mapSegment(HANDLER_STORE_SEGMENT, std::as_writable_bytes(std::span(block)));
    memory.mapSegment(KEY_TABLE_SEGMENT, std::as_writable_bytes(std::span(table)));
    memory.pokeWord(HANDLER_STORE_SEGMENT, 16, KEY_TABLE_SEGMENT);
    const FarAddress system = memory.interruptVector(9);
    memory.setInterruptVector(9, {HANDLER_STORE_SEGMENT, KEYBOARD_ROUTINE_OFFSET});

    platform.keyboardByte(0x39);
    EXPECT_EQ(table[57], 1);
    platform.keyboardByte(0xB9);
    EXPECT_EQ(table[57], 0);

    // Back on the system routine the keys type characters again, and the table keeps its state.
    memory.setInterruptVector(9, system);
    platform.keyboardByte(0x1E);
    EXPECT_EQ(table[30], 0);
    EXPECT_EQ(platform.waitForKey(), "a");
}

TEST(PlatformTest, WaitForKeyIdlesUntilACharacterIsTyped)
{
    ScriptedPlatform platform;
    platform.pending = {0x2A, 0xAA, 0x9C, 0x1F};  // shift, releases, then S
    EXPECT_EQ(platform.waitForKey(), "s");
    EXPECT_EQ(platform.idles, 3);
}

TEST(PlatformTest, WaitSecondOrKeyEndsOnAKeyOrAfterOneSecond)
{
    ScriptedPlatform keyed;
    keyed.pending = {0x2A, 0x39};
    keyed.waitSecondOrKey();
    EXPECT_EQ(keyed.idles, 1);

    ScriptedPlatform timed;
    timed.waitSecondOrKey();
    EXPECT_EQ(timed.idles, 4);  // 0.25 s a pass: the fourth makes the second full

    // Passing midnight ends the wait at once, although less than a second has gone by.
    ScriptedPlatform midnight;
    midnight.now = 86399.75f;
    midnight.waitSecondOrKey();
    EXPECT_EQ(midnight.idles, 1);
}

TEST(PlatformTest, RandomNumbersFollowTheFixedGenerator)
{
    ScriptedPlatform a;
    RandomGenerator reference;
    EXPECT_EQ(a.random(), reference.next());
    a.seedRandom(123.5f);
    reference.seed(123.5f);
    EXPECT_EQ(a.random(), reference.next());
}

// The key that types a character, as the headless runner presses it at the title.
TEST(PlatformTest, TheKeyThatTypesACharacter)
{
    struct Case {
        char c;
        bool found;
        uint8_t code;
        bool shifted;
    };
    for (const Case& k : {Case{'a', true, 0x1E, false}, {'A', true, 0x1E, true}, {' ', true, 0x39, false},
                          {'\r', true, 0x1C, false}, {'?', true, 0x35, true}, {'1', true, 0x02, false},
                          {'\xff', false, 0, false}, {'\x01', false, 0, false}}) {
        uint8_t code = 0;
        bool shifted = false;
        EXPECT_EQ(keyTyping(k.c, code, shifted), k.found) << int(k.c);
        if (k.found) {
            EXPECT_EQ(code, k.code) << k.c;
            EXPECT_EQ(shifted, k.shifted) << k.c;
        }
    }
}

} // namespace
} // namespace bf
