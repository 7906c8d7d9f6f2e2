// Start-up: the game state created in its fixed order, up to the frame loop.
#pragma once

namespace bf {
struct GameState;
class Machine;

void startUp(GameState& state, Machine& machine);

}  // namespace bf
