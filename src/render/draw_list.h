// The draw list: all 53 objects sorted far to near and drawn.
#pragma once

#include "render/figures.h"
#include "render/path_record.h"

namespace bf {
struct GameState;

// How a frame's order was found: last frame's kept, or the exchange sort run afresh (always, with
// viewProof.fastPaths false).
enum class SortPath { LastOrder, Exchanges, Count };
using SortPaths = PathRecord<SortPath>;

// What a frame's drawing of the objects took: the sort's path, and every figure's.
struct ObjectPaths {
    SortPaths sort;
    FigurePaths figures;
};

ObjectPaths drawObjects(GameState& state);

}  // namespace bf
