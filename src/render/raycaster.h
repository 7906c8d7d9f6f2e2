// The view raycaster: walls, floor and ceiling into FrameBuffer rows 8 to 191, and DepthBuffer.
#pragma once

#include <cstdint>

namespace bf {
struct GameState;
class Machine;

void renderView(GameState& state, Machine& machine, float x, float y, int16_t viewAngle);

}  // namespace bf
