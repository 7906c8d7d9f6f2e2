// The cheat key and the player's movement.
#pragma once

namespace bf {
struct GameState;
class Platform;

void movePlayer(GameState& state, Platform& platform);

} // namespace bf
