// The view raycaster: walls, floor and ceiling into FrameBuffer rows 8 to 191, and DepthBuffer.
#pragma once

#include <cstdint>

namespace bf {
struct GameState;
class Machine;

void renderView(GameState& state, Machine& machine, float x, float y, int16_t viewAngle);

// The texture column, 0 to 63, that a face shows `along` cells along it, counted the other way
// where `flipped`. Raises RunError where the column does not fit 16 bits, along no number among
// them.
int16_t textureColumnAt(float along, bool flipped);

}  // namespace bf
