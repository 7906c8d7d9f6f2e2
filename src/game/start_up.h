// Start-up: the game state created in its fixed order, up to the frame loop.
#pragma once

namespace bf {
struct GameState;
class Platform;

void startUp(GameState& state, Platform& platform);

} // namespace bf
