// The trig, ray-step, projection and colour-word tables.
#pragma once

namespace bf {
struct GameState;

void buildTables(GameState& state);

}  // namespace bf
