// The view raycaster: walls, floor and ceiling into FrameBuffer rows 8 to 191, and DepthBuffer.
#pragma once

#include "render/path_record.h"

#include <cstdint>

namespace bf {
struct GameState;
class Machine;

void renderView(GameState& state, Machine& machine, float x, float y, int16_t viewAngle);

// How the floor and ceiling are drawn: Fast along the rows wherever a column's rows are proven,
// the rest down each column by the checked loop; Checked every column down the column by the
// checked loop, the reference that the rows are held to.
enum class FloorDrawing { Fast, Checked };

// The paths of one call: the word columns whose floor and ceiling went along the rows and down
// the columns, and the rays walked by the fast and the checked walk.
enum class ViewPath { FloorAlongRows, FloorDownColumns, RayFast, RayChecked, Count };
using ViewPaths = PathRecord<ViewPath>;

// renderView, its floor and ceiling drawn as `drawing` says.
ViewPaths renderViewWithFloor(
    GameState& state, Machine& machine, float x, float y, int16_t viewAngle, FloorDrawing drawing);

// The texture column, 0 to 63, that a face shows `along` cells along it, counted the other way
// where `flipped`. Raises RunError where the column does not fit 16 bits, along no number among
// them.
int16_t textureColumnAt(float along, bool flipped);

}  // namespace bf
