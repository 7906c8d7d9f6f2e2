// Weapon selection, firing, and the flight of the player's shots.
#pragma once

namespace bf {
struct GameState;
class Machine;

void updateWeapons(GameState& state, Machine& machine);

}  // namespace bf
