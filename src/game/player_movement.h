// The cheat key and the player's movement.
#pragma once

namespace bf {
struct GameState;
class Machine;

void movePlayer(GameState& state, Machine& machine);

}  // namespace bf
