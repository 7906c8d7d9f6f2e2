// The enemies' movement, with their fireballs and map marks.
#pragma once

namespace bf {
struct GameState;
class Machine;

void updateEnemies(GameState& state, Machine& machine);

}  // namespace bf
