// Loading the level map into WorldMap.
#pragma once

namespace bf {
struct GameState;

// Reads the 30 map rows from the level data's read position into WorldMap (value = character
// code - 48). A short row leaves its missing cells at 0 through the error trap.
void loadWorldMap(GameState& state);

}  // namespace bf
