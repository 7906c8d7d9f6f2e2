// The trig, ray-step, projection and colour-word tables, built once at start-up.
#include "render/trig_tables.h"

#include "core/game_state.h"
#include "core/numbers.h"

#include <cmath>

namespace bf {

namespace {

// Two single-precision values of pi: the one nearest 3.141593 for the sine and cosine tables,
// the one nearest 3.14159 for the column angles.
constexpr float PI_TABLE = 3.141593f;
constexpr float PI_VIEW = 3.14159f;

// Stands in for a zero sine so that no division by the sine divides by zero.
constexpr float SINE_FLOOR = 1e-7f;

// The angle of step k with the single-precision pi taken at its exact value. Only the table
// entries are single: rounding the angle itself to single would move most of them by a few
// units in the last place.
double stepAngle(int k) { return static_cast<double>(k) * static_cast<double>(PI_TABLE) / 900.0; }

}  // namespace

void buildTables(GameState& state)
{
    for (int k = 0; k <= 1800; ++k) {
        state.SineTable[k] = static_cast<float>(std::sin(stepAngle(k)));
        state.CosineTable[k] = static_cast<float>(std::cos(stepAngle(k)));
    }
    state.SineTable[0] = SINE_FLOOR;
    state.SineTable[900] = SINE_FLOOR;

    // One ray step is the direction scaled until its larger component is 255/256 of a cell: unitX
    // (unitY) is the scale that makes the x (y) component a whole cell, and the smaller one wins.
    for (int k = 0; k <= 1800; ++k) {
        const float cosine = state.CosineTable[k];
        const float sine = state.SineTable[k];
        const float unitX = std::fabs(1.0f / cosine);
        const float unitY = std::fabs(1.0f / sine);
        const float scale = unitY > unitX ? 255.0f * unitX : 255.0f * unitY;
        state.RayStepX[k] = roundToInt16(cosine * scale);
        state.RayStepY[k] = roundToInt16(sine * scale);
    }

    // The screen is a flat projection plane 900 / PI_VIEW columns from the eye; the projection
    // factor is taken at the linear offset of the column, not at its ray's angle.
    for (int i = 0; i <= 319; ++i) {
        state.ColumnFactor[i] = 100.0f / std::fabs(state.CosineTable[(i + 1640) % 1800]);
        const float tangent = static_cast<float>(i - 160) * PI_VIEW / 900.0f;
        const float angle = static_cast<float>(std::atan(static_cast<double>(tangent)));
        state.ColumnAngle[i] = roundToInt16(angle * 900.0f / PI_VIEW);
    }

    for (int i = 0; i <= 255; ++i) {
        const int highWord = i * 256 - (i >= 128 ? 65536 : 0);
        state.ColourHighWord[i] = toInt16(highWord);
        state.ColourPairWord[i] = toInt16(highWord + i);
    }
}

}  // namespace bf
