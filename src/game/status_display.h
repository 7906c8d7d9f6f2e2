// Health bar, crosshair, status line and frames-per-second text.
#pragma once

namespace bf {
struct GameState;
class Platform;

void drawHealthBar(GameState& state);
void drawCrosshair(GameState& state);
void showStatus(GameState& state, Platform& platform);

} // namespace bf
