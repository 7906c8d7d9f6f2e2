// The view raycaster: walls, floor and ceiling into FrameBuffer rows 8 to 191, and DepthBuffer.
#pragma once

#include "render/path_record.h"

#include <cstdint>

namespace bf {
struct GameState;
class Machine;

// The paths of one call: the word columns whose floor and ceiling went along the rows and down
// the columns, the rays walked by the fast and the checked walk, the screen columns whose ray angle
// was the fast sum and the checked remainder, and the word columns whose textured wall was drawn
// fast and checked.
enum class ViewPath {
    FloorAlongRows,
    FloorDownColumns,
    RayFast,
    RayChecked,
    RayAngleFast,
    RayAngleChecked,
    WallFast,
    WallChecked,
    Count
};
using ViewPaths = PathRecord<ViewPath>;

// The view from (x, y) at viewAngle: fast wherever the call and state.viewProof prove it, the rest
// in the checked form; all of it checked where state.viewProof.fastPaths is false.
ViewPaths renderView(GameState& state, Machine& machine, float x, float y, int16_t viewAngle);

// The same view, every statement in the checked form whatever is proven: the reference that the
// fast paths are held to, in every word of the frame and every depth.
ViewPaths renderViewChecked(GameState& state, Machine& machine, float x, float y, int16_t viewAngle);

// Proves what state.viewProof holds of the tables as they stand: after they are built, and after
// any write that may not keep it.
void proveViewTables(GameState& state);

// The texture column, 0 to 63, that a face shows `along` cells along it, counted the other way
// where `flipped`. Raises RunError where the column does not fit 16 bits, along no number among
// them.
int16_t textureColumnAt(float along, bool flipped);

}  // namespace bf
