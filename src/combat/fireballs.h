// The enemies' fireballs.
#pragma once

namespace bf {
struct GameState;
class Platform;

void launchFireball(GameState& state, Platform& platform, int e);
void updateFireball(GameState& state, int e);

} // namespace bf
