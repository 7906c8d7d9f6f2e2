// Weapon selection, firing, and the flight of the player's shots.
#pragma once

namespace bf {
struct GameState;
class Platform;

void updateWeapons(GameState& state, Platform& platform);

} // namespace bf
