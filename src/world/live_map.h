// The live map: the level's picture in texture 4, the blinking marks of the player and the
// enemies on it, and the ice blocks shot out of both the map and its picture.
#pragma once

namespace bf {
struct GameState;

// The texture that carries the map; map cell (x, y) is its texel (x + 2, y + 19).
inline constexpr int MAP_TEXTURE = 4;
inline constexpr int MAP_TEXEL_COLUMN = 2;
inline constexpr int MAP_TEXEL_ROW = 19;

// Draws WorldMap's cells into the map texture, one texel a cell.
void drawMapPicture(GameState& state);
// Clears the marks of the frame's view position and of every enemy.
void clearMapMarks(GameState& state);
// Marks the player and, while it stands and is not the robot, enemy `enemy`.
void setMapMarks(GameState& state, int enemy);
// A shot or fireball destroyed the ice block in cell (column, row).
void removeIceBlock(GameState& state, int column, int row);

}  // namespace bf
