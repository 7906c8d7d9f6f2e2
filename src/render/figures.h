// Figures drawn over the view from boxes and balls, depth-tested per column against the walls.
#pragma once

#include "render/path_record.h"

#include <cstdint>

namespace bf {
struct GameState;

// How a figure was drawn: all at once from one proof, or by its checked statements. The drawing
// routines that choose say which they took; with viewProof.fastPaths false they take the checked
// one.
enum class FigurePath { Fast, Checked, Count };
using FigurePaths = PathRecord<FigurePath>;

void drawBox(GameState& state, float left, int16_t& top, float right, int16_t& bottom, int16_t colour, float depth);
FigurePaths drawBall(
    GameState& state, int16_t centreColumn, int16_t centreRow, int16_t radius, int16_t colour, float depth);
// The ball painted column by column through fillColumn, each statement checked: the path of a
// ball drawBall cannot prove, and the reference for the one it can.
void drawBallChecked(
    GameState& state, int16_t centreColumn, int16_t centreRow, int16_t radius, int16_t colour, float depth);
FigurePaths drawEnemy(GameState& state, int n);
// Enemy n's boxes each drawn through drawBox under the trap, with no visibility test: the path of
// an enemy whose boxes drawEnemy cannot prove, and the reference for the one it can.
void drawEnemyChecked(GameState& state, int n);
FigurePaths drawFireball(GameState& state, int n);
FigurePaths drawShot(GameState& state, int n);
FigurePaths drawHealthPack(GameState& state, int n);
// Health pack n's boxes each drawn through drawBox under the trap, whether it is present or not:
// the path of a pack whose boxes drawHealthPack cannot prove, and the reference for the one it can.
void drawHealthPackChecked(GameState& state, int n);
// Proves each figure's colours (viewProof.figureBytes, figureOneByte) from FigureColours and the
// colour-word tables: once they are written, at the world's build.
void proveFigureColours(GameState& state);

}  // namespace bf
