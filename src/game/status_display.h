// Health bar, crosshair, status line and frames-per-second text.
#pragma once

namespace bf {
struct GameState;
class Machine;

void drawHealthBar(GameState& state);
void drawCrosshair(GameState& state);
void showStatus(GameState& state, Machine& machine);

}  // namespace bf
