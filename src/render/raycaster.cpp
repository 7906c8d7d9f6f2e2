// The view raycaster: one ray per pair of screen columns, walked through the map grid in 8.8
// fixed point; walls, floor and ceiling into FrameBuffer rows 8 to 191, distances into
// DepthBuffer.
#include "render/raycaster.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "render/frame_buffer.h"

#include <algorithm>
#include <cmath>

namespace bf {

namespace {

// Where the last cast ray stopped. The odd column of a pair reuses its even neighbour's.
struct Hit {
    int16_t cell = 0;  // the wall's map value
    int16_t face = 0;  // 0: a face on a column line (x-face), 1: on a row line (y-face)
    int16_t cx = 0, cy = 0;
    int16_t wx = 0, wy = 0;  // 1 when the ray runs towards decreasing x (y)
    float fx = 0, fy = 0;    // wx - x and wy - y
};

// The eye of this call.
struct Eye {
    float x = 0, y = 0;
    int16_t X = 0, Y = 0;  // 8.8 fixed point
};

Hit castRay(const GameState& state, const Eye& eye, int angle)
{
    const int16_t stepX = state.RayStepX[angle];
    const int16_t stepY = state.RayStepY[angle];
    const int16_t sx = sign(stepX);
    const int16_t sy = sign(stepY);

    Hit hit;
    hit.wx = toInt16((1 - sx) / 2);
    hit.wy = toInt16((1 - sy) / 2);
    hit.fx = static_cast<float>(hit.wx) - eye.x;
    hit.fy = static_cast<float>(hit.wy) - eye.y;

    int16_t cx = eye.X / 256;
    int16_t cy = eye.Y / 256;
    int16_t mx = eye.X;
    int16_t my = eye.Y;
    for (;;) {
        mx = toInt16(mx + stepX);
        my = toInt16(my + stepY);
        const int16_t ox = cx;
        const int16_t oy = cy;
        cx = mx / 256;
        cy = my / 256;
        int16_t cell = state.WorldMap(cx, cy);
        // Grid lines crossed by this step: no step advances a whole cell along either axis.
        const int crossed = (cx - ox) * sx + (cy - oy) * sy;

        if (crossed != 2) {
            if (cell == 0)
                continue;
            hit.face = 0;
            if ((mx - stepX) / 256 == cx)
                hit.face = toInt16(crossed & 1);
            hit.cell = cell;
            hit.cx = cx;
            hit.cy = cy;
            return hit;
        }

        // The step passed a grid corner: a is the cell the y move alone reaches, b the x move.
        const int16_t a = state.WorldMap(ox, cy);
        const int16_t b = state.WorldMap(cx, oy);
        if (a + cell + b == 0)
            continue;
        // Which line the ray crossed first: 1 the column line (through b), -1 the row line
        // (through a), 0 exactly through the corner. Every term is exact in double, so the sign is
        // the true side; in single a ray passing a hair beside the corner can come out as 0.
        const double across = static_cast<double>(mx - eye.X) * (static_cast<double>(cy) + hit.fy) -
                              static_cast<double>(my - eye.Y) * (static_cast<double>(cx) + hit.fx);
        const int order = sx * sy * sign(across);
        if (order == 1 && b + cell == 0)
            continue;
        if (order <= 0 && a + cell == 0)
            continue;

        if (order > 0) {
            if (b != 0) {
                cell = b;
                cy = oy;
                hit.face = 0;
            } else {
                hit.face = 1;  // the corner cell, entered through its row line
            }
        } else {
            if (a != 0) {
                cell = a;
                cx = ox;
                hit.face = 1;
            } else {
                hit.face = 0;  // the corner cell, entered through its column line
            }
        }
        hit.cell = cell;
        hit.cx = cx;
        hit.cy = cy;
        return hit;
    }
}

// Texel row l of the wall: the right pixel from texture column u, the left from prevU.
uint16_t texturePair(const GameState& state, int cell, int u, int prevU, int l)
{
    return wordPattern(toInt16(state.ColourHighWord[state.TextureBank(cell, u, l)] +
                               state.TextureBank(cell, prevU, l)));
}

void drawNearTexture(GameState& state, int g, int16_t K, int cell, int u, int prevU)
{
    const int top = 100 - K;
    const int run = (K + 4) / 32;
    for (int l = 0; l < 64; ++l) {
        int16_t s = toInt16(top + toInt32(int32_t{K} * l) / 32);
        int16_t e = toInt16(s + run);
        if (s < 8)
            s = 8;
        if (e > 191)
            e = 191;
        const uint16_t word = texturePair(state, cell, u, prevU, l);
        for (int r = s; r <= e; ++r)
            state.frameWord(g, r) = word;
    }
}

// Distant walls: at most 62 rows, all within 69 to 130, one texel row looked up per row.
void drawFarTexture(GameState& state, int g, int16_t K, int cell, int u, int prevU)
{
    const int top = 100 - K;
    const int den = 2 * K - 1;
    for (int r = top; r <= K + 99; ++r) {
        const int v = divide((r - top) * 63, den);
        state.frameWord(g, r) = texturePair(state, cell, u, prevU, v);
    }
}

} // namespace

void renderView(GameState& state, Machine& machine, float x, float y, int16_t viewAngle)
{
    Eye eye;
    eye.x = x;
    eye.y = y;
    guarded(state, [&] { eye.X = roundToInt16(x * 256.0f); });
    guarded(state, [&] { eye.Y = roundToInt16(y * 256.0f); });
    const float T = machine.clock() * 10.0f;

    // Carried from column to column: a statement abandoned by the error trap leaves its
    // variable as the previous column (or row) set it.
    Hit hit;
    int F = 0;
    int16_t K = 0;
    int16_t u = 0;
    int16_t prevU = 0;
    int16_t fcx = 0, fcy = 0;

    for (int i = 0; i < 320; ++i) {
        guarded(state, [&] { F = modulo(toInt16(state.ColumnAngle[i] + viewAngle + 1800), 1800); });
        const int g = i / 2;
        if (i % 2 == 0)
            guarded(state, [&] { hit = castRay(state, eye, F); });

        // Distance along this column's own ray to the face the cast found, and where on the
        // face it lands; the flips make u run left to right as the viewer sees every face.
        const float sine = state.SineTable[F];
        const float cosine = state.CosineTable[F];
        const bool yFace = hit.face == 1;
        const float depth = yFace ? (static_cast<float>(hit.cy) + hit.fy) / sine
                                  : (static_cast<float>(hit.cx) + hit.fx) / cosine;
        const float along = yFace ? depth * cosine + x : depth * sine + y;
        guarded(state, [&] {
            u = floorToInt16((along - std::floor(along)) * 63.9f);
            if (yFace ? hit.wy == 0 : hit.wx == 1)
                u = toInt16(63 - u);
        });
        state.DepthBuffer[i] = depth;

        if (i % 2 == 1) {
            const float factor = state.ColumnFactor[i];
            // A pair straddling a face's direction gives a huge negative depth and K = 0.
            guarded(state, [&] { K = roundToInt16(factor / depth); });

            // Floor and ceiling, row by row from the horizon outwards: the ray meets the floor
            // of row 99 + j at ground distance factor / j. The products are exact in double; a
            // single product would round some steps the wrong way and move floor cells.
            const int16_t M = roundToInt16(static_cast<double>(cosine) * factor * 256.0);
            const int16_t N = roundToInt16(static_cast<double>(sine) * factor * 256.0);
            for (int j = K + 1; j <= 92; ++j) {
                // With no wall in the column the near-horizon rows look far outside the map.
                guarded(state, [&] { fcx = toInt16(eye.X + divide(M, j)) / 256; });
                guarded(state, [&] { fcy = toInt16(eye.Y + divide(N, j)) / 256; });
                guarded(state, [&] {
                    const int16_t floorColour = state.FloorMap(fcx, fcy);
                    state.frameWord(g, 99 + j) = wordPattern(state.ColourPairWord[floorColour]);
                });
                guarded(state, [&] {
                    const int16_t ceilingColour = state.CeilingMap(fcx, fcy);
                    state.frameWord(g, 100 - j) = wordPattern(state.ColourPairWord[ceilingColour]);
                });
            }

            const int16_t cell = hit.cell;
            if (cell > GameState::TEXTURE_LAST) {
                int16_t colour = cell;
                // Runs 40 colours per cell along the face and 10 colours per second. Summed in
                // double, where it is exact: in single the clock's hundreds of thousands would
                // round the position along the face to 1/32 or 1/16 of a colour.
                if (cell == 17)
                    guarded(state, [&] {
                        colour = toInt16(floorToInt32(static_cast<double>(along) * 40.0 + T) & 255);
                    });
                const uint16_t word = wordPattern(state.ColourPairWord[colour]);
                const int first = std::max(100 - K, 8);
                const int last = std::min(K + 99, 191);
                for (int r = first; r <= last; ++r)
                    state.frameWord(g, r) = word;
            } else if (K > 31) {
                guarded(state, [&] { drawNearTexture(state, g, K, cell, u, prevU); });
            } else {
                guarded(state, [&] { drawFarTexture(state, g, K, cell, u, prevU); });
            }
        }
        prevU = u;
    }
}

} // namespace bf
