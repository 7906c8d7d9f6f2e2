// Installing and removing the game's keyboard handler. The install and remove entries of the
// handler block act on the real-mode memory directly: the previous interrupt 9 vector is kept in
// bytes 20 to 23 of the block (offset word, then segment word), where the remove entry finds it.
#include "game/keyboard_handler.h"

#include "core/game_state.h"
#include "game/machine_code.h"
#include "machine/keyboard_interrupt.h"
#include "machine/machine.h"

namespace bf {
namespace {

constexpr int KEYBOARD_INTERRUPT = 9;
constexpr uint16_t SAVED_VECTOR_OFFSET = 20;
constexpr uint16_t SAVED_VECTOR_SEGMENT = 22;

}  // namespace

void keyboardOn(GameState& state, Machine& machine)
{
    if (state.handlerInstalled != 0)
        return;
    state.handlerInstalled = 1;
    RealModeMemory& memory = machine.memory();
    const FarAddress previous = memory.interruptVector(KEYBOARD_INTERRUPT);
    memory.pokeWord(HANDLER_STORE_SEGMENT, SAVED_VECTOR_OFFSET, previous.offset);
    memory.pokeWord(HANDLER_STORE_SEGMENT, SAVED_VECTOR_SEGMENT, previous.segment);
    memory.setInterruptVector(KEYBOARD_INTERRUPT, {HANDLER_STORE_SEGMENT, KEYBOARD_ROUTINE_OFFSET});
}

void keyboardOff(GameState& state, Machine& machine)
{
    if (state.handlerInstalled == 0)
        return;
    state.handlerInstalled = 0;
    RealModeMemory& memory = machine.memory();
    memory.setInterruptVector(KEYBOARD_INTERRUPT,
        {memory.peekWord(HANDLER_STORE_SEGMENT, SAVED_VECTOR_SEGMENT),
            memory.peekWord(HANDLER_STORE_SEGMENT, SAVED_VECTOR_OFFSET)});
}

}  // namespace bf
