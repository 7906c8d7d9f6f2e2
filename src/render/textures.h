// The world build (map, textures, floor and ceiling, stamped texts) and the live map in texture 4.
#pragma once

namespace bf {
struct GameState;
class Machine;

void buildWorld(GameState& state, Machine& machine);
void clearMapMarks(GameState& state);
void setMapMarks(GameState& state, int enemy);
// A shot or fireball destroyed the ice block in cell (column, row).
void removeIceBlock(GameState& state, int column, int row);

}  // namespace bf
