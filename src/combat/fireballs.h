// The enemies' fireballs.
#pragma once

namespace bf {
struct GameState;
class Machine;

void launchFireball(GameState& state, Machine& machine, int e);
void updateFireball(GameState& state, int e);

}  // namespace bf
