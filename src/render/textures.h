// The world build: map, textures with the live map's picture, floor and ceiling, stamped texts.
#pragma once

namespace bf {
struct GameState;
class Machine;

void buildWorld(GameState& state, Machine& machine);

}  // namespace bf
