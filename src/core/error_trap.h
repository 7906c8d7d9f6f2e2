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

// Runs one statement of the game under the trap. Wrap only statements that can fail.
template <class Statement>
void guarded(const GameState& state, Statement&& statement)
{
    try {
        statement();
    } catch (const RunError&) {
        onRunError(state);
    }
}

} // namespace bf
