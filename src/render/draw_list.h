// The draw list: all 53 objects sorted far to near and drawn.
#pragma once

namespace bf {
struct GameState;

void drawObjects(GameState& state);

}  // namespace bf
