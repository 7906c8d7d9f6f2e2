/*
 * Checks that the game's keyboard routine takes over interrupt vector 9 and gives it back, and
 * that key bytes land in KeyTable while it is installed. Each test starts with the memory mapped
 * and the machine code loaded, then sends raw scan code bytes or switches the routine on and off,
 * and reads back the table, the vector or the words in the handler's segment. keyboardOn keeps the
 * previous vector in that segment, so keyboardOff depends on what the install stored there.
 */
#include "game/keyboard_handler.h"

#include "core/game_state.h"
#include "game/machine_code.h"
#include "machine/keyboard_interrupt.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

constexpr bf::FarAddress SYSTEM_ROUTINE{bf::BIOS_KEYBOARD_SEGMENT, bf::BIOS_KEYBOARD_OFFSET};
constexpr bf::FarAddress GAME_ROUTINE{bf::HANDLER_STORE_SEGMENT, bf::KEYBOARD_ROUTINE_OFFSET};

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        bf::mapMachineMemory(*state, machine);
        bf::loadMachineCode(*state, machine);
    }

    void send(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t byte : bytes)
            machine.keyboardByte(byte);
    }

    bf::FarAddress vector() { return machine.memory().interruptVector(9); }

    // The character the system's keyboard routine has typed, if any (Enter when none: the headless
    // host's answer to a key wait with no key left).
    char typed() { return machine.waitForKey(); }

    std::unique_ptr<bf::GameState> state = std::make_unique<bf::GameState>();
    bf::test::HeadlessMachine machine{36000.0, 1.0 / 70.0, {}};
};

TEST_F(Keyboard, InstallSavesTheVectorAndRemoveRestoresIt)
{
    ASSERT_EQ(vector(), SYSTEM_ROUTINE);
    bf::keyboardOn(*state, machine);
    EXPECT_EQ(state->handlerInstalled, 1);
    EXPECT_EQ(vector(), GAME_ROUTINE);
    // The previous vector is kept offset first: the offset word at byte 20, the segment word at
    // byte 22.
    EXPECT_EQ(machine.memory().peekWord(bf::HANDLER_STORE_SEGMENT, 20), bf::BIOS_KEYBOARD_OFFSET);
    EXPECT_EQ(machine.memory().peekWord(bf::HANDLER_STORE_SEGMENT, 22), bf::BIOS_KEYBOARD_SEGMENT);

    bf::keyboardOff(*state, machine);
    EXPECT_EQ(state->handlerInstalled, 0);
    EXPECT_EQ(vector(), SYSTEM_ROUTINE);
}

TEST_F(Keyboard, WhateverVectorWasThereComesBack)
{
    // An arbitrary address, so that a removal which simply wrote the system routine's fixed
    // address would fail here.
    const bf::FarAddress other{0x1234, 0xABCD};
    machine.memory().setInterruptVector(9, other);
    bf::keyboardOn(*state, machine);
    EXPECT_EQ(vector(), GAME_ROUTINE);
    bf::keyboardOff(*state, machine);
    EXPECT_EQ(vector(), other);
}

TEST_F(Keyboard, SecondInstallAndRemoveWithoutInstallChangeNothing)
{
    bf::keyboardOff(*state, machine);
    EXPECT_EQ(state->handlerInstalled, 0);
    EXPECT_EQ(vector(), SYSTEM_ROUTINE);
    EXPECT_EQ(machine.memory().peekWord(bf::HANDLER_STORE_SEGMENT, 20), 0);

    // The second install must not save again: the vector already points at the game's routine, and
    // saving that would lose the system's address, leaving removal to restore the game's routine
    // to itself.
    bf::keyboardOn(*state, machine);
    bf::keyboardOn(*state, machine);
    EXPECT_EQ(machine.memory().peekWord(bf::HANDLER_STORE_SEGMENT, 20), bf::BIOS_KEYBOARD_OFFSET);
    EXPECT_EQ(machine.memory().peekWord(bf::HANDLER_STORE_SEGMENT, 22), bf::BIOS_KEYBOARD_SEGMENT);
    bf::keyboardOff(*state, machine);
    EXPECT_EQ(vector(), SYSTEM_ROUTINE);
    bf::keyboardOff(*state, machine);
    EXPECT_EQ(vector(), SYSTEM_ROUTINE);
}

TEST_F(Keyboard, PressAndReleaseReachTheKeyTable)
{
    // The top bit of a byte marks a release and the lower seven pick the element: 0x48 sets
    // element 72 to 1, and 0xC8, which is 0x48 + 0x80, sets it back to 0.
    bf::keyboardOn(*state, machine);
    send({0x48});
    EXPECT_EQ(state->KeyTable[72], 1);
    send({0xC8});
    EXPECT_EQ(state->KeyTable[72], 0);

    // The grey Up key: the prefix reads as a release of element 96.
    state->KeyTable[96] = 1;
    send({0xE0, 0x48});
    EXPECT_EQ(state->KeyTable[72], 1);
    EXPECT_EQ(state->KeyTable[96], 0);
    send({0xE0, 0xC8});
    EXPECT_EQ(state->KeyTable[72], 0);
    EXPECT_EQ(state->KeyTable[96], 0);

    send({0x1D, 0x38});
    EXPECT_EQ(state->KeyTable[29], 1);
    EXPECT_EQ(state->KeyTable[56], 1);
    send({0x9D});
    EXPECT_EQ(state->KeyTable[29], 0);
    EXPECT_EQ(state->KeyTable[56], 1);
    EXPECT_EQ(state->KeyTable[128], 0);
}

TEST_F(Keyboard, NoKeyReachesTheSystemWhileInstalled)
{
    bf::keyboardOn(*state, machine);
    // The release leaves the element at 0 again, so the proof that the system saw nothing is the
    // Enter answer below.
    send({0x1E, 0x9E});
    EXPECT_EQ(state->KeyTable[0x1E], 0);
    bf::keyboardOff(*state, machine);
    EXPECT_EQ(typed(), '\r');
}

TEST_F(Keyboard, AfterRemovalTheTableKeepsItsValuesAndTheSystemTypesAgain)
{
    bf::keyboardOn(*state, machine);
    send({0x48});
    bf::keyboardOff(*state, machine);
    EXPECT_EQ(state->KeyTable[72], 1);
    // These bytes go to the system's routine, so the release of 0x48 no longer clears element 72.
    send({0xC8, 0x1E, 0x9E});
    EXPECT_EQ(state->KeyTable[72], 1);
    EXPECT_EQ(state->KeyTable[0x1E], 0);
    EXPECT_EQ(typed(), 'a');
}

}  // namespace
