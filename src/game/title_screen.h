// The title screen.
#pragma once

namespace bf {
struct GameState;
class Platform;

void showTitle(GameState& state, Platform& platform);

} // namespace bf
