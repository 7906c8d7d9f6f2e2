// Installing and removing the game's keyboard handler.
#pragma once

namespace bf {
struct GameState;
class Machine;

// Installs the handler block's routine as interrupt 9 (once; a second call changes nothing).
void keyboardOn(GameState& state, Machine& machine);
// Restores the interrupt 9 vector saved by keyboardOn (only while installed).
void keyboardOff(GameState& state, Machine& machine);

}  // namespace bf
