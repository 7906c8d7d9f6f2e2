// Installing and removing the game's keyboard handler.
#pragma once

namespace bf {
struct GameState;
class Platform;

// Installs the handler block's routine as interrupt 9 (once; a second call changes nothing).
void keyboardOn(GameState& state, Platform& platform);
// Restores the interrupt 9 vector saved by keyboardOn (only while installed).
void keyboardOff(GameState& state, Platform& platform);

} // namespace bf
