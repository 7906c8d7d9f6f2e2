// The title screen.
#pragma once

namespace bf {
struct GameState;
class Machine;

void showTitle(GameState& state, Machine& machine);

}  // namespace bf
