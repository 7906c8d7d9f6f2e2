// The enemies' movement, with their fireballs and map marks.
#pragma once

namespace bf {
struct GameState;
class Platform;

void updateEnemies(GameState& state, Platform& platform);

} // namespace bf
