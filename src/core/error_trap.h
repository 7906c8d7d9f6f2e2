// The error trap. Before start-up installs it, an execution error ends the program (the RunError
// travels up to the main program, which prints it); once it is installed, the statement in which
// the error arose is abandoned and the game goes on with the next one.
#pragma once

#include "core/game_state.h"
#include "core/numbers.h"

namespace bf {

// Called only from inside the handler of a RunError: rethrows it while no trap is installed.
inline void onRunError(const GameState& state)
{
    if (!state.errorTrapInstalled)
        throw;
}

// Runs one statement of the game under the trap. Wrap only statements that can fail. The
// statement's stores go to the state or to variables that live on after it anyway; a variable
// that is to keep its value when the statement is abandoned takes guardedValue instead.
template <class Statement>
void guarded(const GameState& state, Statement&& statement)
{
    try {
        statement();
    } catch (const RunError&) {
        onRunError(state);
    }
}

// The value of one expression of the game under the trap: when it fails, `current`. Written as
// `v = guardedValue(state, v, expression)`, an abandoned assignment leaves v as it was, and v's
// old value flows through the call: no optimiser can take the store that gave it that value for
// dead because the assignment seemed certain to overwrite it.
template <class T, class Expression>
T guardedValue(const GameState& state, const T& current, Expression&& expression)
{
    try {
        return expression();
    } catch (const RunError&) {
        onRunError(state);
        return current;
    }
}

}  // namespace bf
