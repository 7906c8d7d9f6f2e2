// The draw list: all 53 objects sorted far to near and drawn.
#pragma once

#include "render/path_record.h"

namespace bf {
struct GameState;

// How a frame's order was found: last frame's kept, or the exchange sort run afresh.
enum class SortPath { LastOrder, Exchanges, Count };
using SortPaths = PathRecord<SortPath>;

SortPaths drawObjects(GameState& state);

}  // namespace bf
