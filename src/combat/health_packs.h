// The three health packs.
#pragma once

namespace bf {
struct GameState;

void updateHealthPacks(GameState& state);

}  // namespace bf
