// The view raycaster: one ray per pair of screen columns, walked through the map grid in 8.8
// fixed point; walls, floor and ceiling into FrameBuffer rows 8 to 191, distances into
// DepthBuffer.
#include "render/raycaster.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "render/exact_division.h"
#include "render/frame_buffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace bf {

namespace {

// Floor row 99 + j and ceiling row 100 - j are drawn for j up to this, the bottom of the view.
constexpr int FARTHEST_FLOOR_ROW = 92;
static_assert(FARTHEST_FLOOR_ROW <= EXACT_DIVISOR_LAST);

constexpr std::ptrdiff_t WORDS_PER_ROW = 160;
constexpr int TEXELS = 64;
constexpr int TEXTURES = GameState::TEXTURE_LAST + 1;

// The tables' own layouts, for the fast loops: map cell (x, y) is element x * MAP_ROWS + y from
// cell (0, 0); texel (t, u, v) is element (t * 64 + u) * 64 + v, so that a texture column's 64
// texels lie one after the other, top to bottom.
const int16_t* mapCells(const Grid<int16_t, GameState::MAP_COLUMNS, GameState::MAP_ROWS>& map) { return &map(0, 0); }
const int16_t* texelColumn(const GameState& state, int texture, int column)
{
    return &state.TextureBank(0, 0, 0) + (static_cast<std::ptrdiff_t>(texture) * TEXELS + column) * TEXELS;
}

// The bits set in any of values[0 .. count), as 16 bits, count a multiple of 8: eight values at a
// time.
int bitsOfAny(const int16_t* values, int count)
{
    ShortLanes found{};
#pragma GCC unroll 8
    for (int k = 0; k < count; k += 8)
        found |= loadLanes<ShortLanes>(values + k);
    return static_cast<uint16_t>(bitsOfLanes(found));
}

// The least and the greatest of values[0 .. count), count a multiple of 8: eight at a time.
std::pair<int, int> boundsOf(const int16_t* values, int count)
{
    auto least = loadLanes<ShortLanes>(values);
    ShortLanes greatest = least;
    for (int k = 8; k < count; k += 8) {
        const auto lanes = loadLanes<ShortLanes>(values + k);
        least = leastOf(lanes, least);
        greatest = greatestOf(lanes, greatest);
    }
    return {leastLane(least), greatestLane(greatest)};
}

// Whether every column's ray angle, ColumnAngle[i] + viewAngle + 1800, lies in 0 to 3599: then
// no sum leaves 16 bits and its remainder by 1800 is the sum, less 1800 from 1800 on.
bool rayAnglesInRange(const GameState& state, int16_t viewAngle)
{
    static_assert(decltype(state.ColumnAngle)::size % 8 == 0);
    const auto [least, greatest] = boundsOf(state.ColumnAngle.data(), decltype(state.ColumnAngle)::size);
    return least + viewAngle + 1800 >= 0 && greatest + viewAngle + 1800 < 3600;
}

constexpr int MAP_CELLS = GameState::MAP_COLUMNS * GameState::MAP_ROWS;
static_assert(MAP_CELLS % 8 == 0 && TEXELS % 8 == 0);

// Whether the 64 texels of texture column (texture, column) are proven colours, for a column 0 to
// 63: the view's texture columns are textureColumnAt's, or the first column's 0.
bool texelColumnFast(const GameState::ViewProof& proof, int texture, int column)
{
    return texture >= 0 && texture < TEXTURES &&
        proof.texelColumns[static_cast<std::size_t>(texture) * TEXELS + static_cast<std::size_t>(column)];
}

// From 2^23 on every single is a whole number: below it, textureColumnAt cannot fail.
constexpr float WHOLE_SINGLES = 8388608.0f;

// textureColumnAt for 0 <= along < 2^23. There the truncation is the floor, exact as a single,
// and the fraction, exact too, lies in [0, 1): times 63.9 it is below 64, so its column is 0 to 63
// and the flip stays in 16 bits.
int16_t textureColumnFast(float along, bool flipped)
{
    const float fraction = along - static_cast<float>(static_cast<int32_t>(along));
    const auto column = static_cast<int16_t>(static_cast<int32_t>(fraction * 63.9f));
    return flipped ? static_cast<int16_t>(63 - column) : column;
}

// The eye of this call.
struct Eye {
    float x = 0, y = 0;
    int16_t fixedX = 0, fixedY = 0;  // the same in 8.8 fixed point
    int16_t cellX = 0, cellY = 0;    // its map cell
};

// Where the last cast ray stopped. The odd column of a pair reuses its even neighbour's.
struct Hit {
    int16_t cell = 0;  // the wall's map value
    int16_t face = 0;  // 0: a face on a column line (x-face), 1: on a row line (y-face)
    int16_t cellX = 0, cellY = 0;
    int16_t backwardX = 0, backwardY = 0;  // 1 when the ray runs towards decreasing x (y)
    // From the eye to the face line that the ray meets first in column (row) 0: backwardX - x
    // (backwardY - y). A cell's face line lies its column (row) further on.
    float lineOffsetX = 0, lineOffsetY = 0;
};

// castRay's proven steps from point (x, y) while they go on: into an open cell and, past a grid
// corner, beside two open cells. Only a step that changes the watched axis's cell (the one that
// changes seldom, not ALONG_X's) can pass a corner, so only then is the corner looked at. Returns
// the cell of the point where the walk stops.
template <bool ALONG_X>
int16_t walkOpenFast(const int16_t* map, int& x, int& y, int stepX, int stepY)
{
    const auto at = [&](int cellX, int cellY) {
        return map[static_cast<uint32_t>(cellX * GameState::MAP_ROWS + cellY)];
    };
    const auto watched = [&] { return (ALONG_X ? y : x) >> 8; };
    for (;;) {
        const int watchedCell = watched();
        int16_t cell = 0;
        do {
            x += stepX;
            y += stepY;
            cell = at(x >> 8, y >> 8);
        } while (watched() == watchedCell && cell == 0);
        if (cell != 0)
            return cell;
        const int lastX = (x - stepX) >> 8;
        const int lastY = (y - stepY) >> 8;
        if (lastX != x >> 8 && lastY != y >> 8 && (at(lastX, y >> 8) | at(x >> 8, lastY)) != 0)
            return cell;
    }
}

// FAST: the call has proven the map's border walled and its cells not negative, and the ray its
// eye inside the border and its steps shorter than a cell (rayStepsShort). Each step then moves at
// most one cell along each axis and meets cells of the map only, the border stopping it; its
// points stay within 0 to 60 x 256, where nothing overflows and / 256 is a shift.
template <bool FAST>
Hit castRay(const GameState& state, const Eye& eye, int angle)
{
    const int16_t* map = mapCells(state.WorldMap);
    const auto cellAt = [&](int x, int y) -> int16_t {
        if constexpr (FAST)
            return map[x * GameState::MAP_ROWS + y];
        else
            return state.WorldMap(x, y);
    };
    const int16_t stepX = state.RayStepX[angle];
    const int16_t stepY = state.RayStepY[angle];
    const int16_t signX = sign(stepX);
    const int16_t signY = sign(stepY);

    Hit hit;
    hit.backwardX = static_cast<int16_t>(stepX < 0);
    hit.backwardY = static_cast<int16_t>(stepY < 0);
    hit.lineOffsetX = static_cast<float>(hit.backwardX) - eye.x;
    hit.lineOffsetY = static_cast<float>(hit.backwardY) - eye.y;

    int16_t cellX = eye.cellX;
    int16_t cellY = eye.cellY;
    int16_t rayX = eye.fixedX;
    int16_t rayY = eye.fixedY;
    for (;;) {
        int16_t lastCellX = cellX;
        int16_t lastCellY = cellY;
        int16_t cell = 0;
        if constexpr (FAST) {
            int x = rayX;
            int y = rayY;
            cell = stepX * stepX >= stepY * stepY ? walkOpenFast<true>(map, x, y, stepX, stepY)
                                                  : walkOpenFast<false>(map, x, y, stepX, stepY);
            rayX = static_cast<int16_t>(x);
            rayY = static_cast<int16_t>(y);
            lastCellX = static_cast<int16_t>((x - stepX) >> 8);
            lastCellY = static_cast<int16_t>((y - stepY) >> 8);
            cellX = static_cast<int16_t>(x >> 8);
            cellY = static_cast<int16_t>(y >> 8);
        } else {
            rayX = toInt16(rayX + stepX);
            rayY = toInt16(rayY + stepY);
            cellX = static_cast<int16_t>(rayX / 256);
            cellY = static_cast<int16_t>(rayY / 256);
            cell = cellAt(cellX, cellY);
        }
        // Grid lines crossed: proven, the points are not negative and a cell changes by one in the
        // step's direction or not at all.
        const int crossed = FAST ? int{cellX != lastCellX} + int{cellY != lastCellY}
                                 : (cellX - lastCellX) * signX + (cellY - lastCellY) * signY;
        // face 0 is a column line, 1 a row line.
        const auto stop = [&](int16_t wall, int16_t x, int16_t y, int16_t face) {
            hit.cell = wall;
            hit.cellX = x;
            hit.cellY = y;
            hit.face = face;
            return hit;
        };
        if (crossed != 2) {
            if (cell == 0)
                continue;
            // A step that kept its column crossed a row line.
            return stop(cell, cellX, cellY, lastCellX == cellX ? toInt16(crossed & 1) : int16_t{0});
        }
        // A grid corner: one side cell is reached by the y move alone, the other by the x move.
        const int16_t besideY = cellAt(lastCellX, cellY);
        const int16_t besideX = cellAt(cellX, lastCellY);
        if (besideY + cell + besideX == 0)
            continue;
        // The line crossed first: 1 the column line (into besideX), -1 the row line, 0 the corner
        // itself. Exact in double; in single a ray a hair beside the corner can give 0.
        const double across = static_cast<double>(rayX - eye.fixedX) * (static_cast<double>(cellY) + hit.lineOffsetY) -
            static_cast<double>(rayY - eye.fixedY) * (static_cast<double>(cellX) + hit.lineOffsetX);
        const int order = signX * signY * sign(across);
        if ((order == 1 && besideX + cell == 0) || (order <= 0 && besideY + cell == 0))
            continue;
        // The side cell passed first, or else the corner cell through the other line.
        int16_t face = 0;
        if (order > 0 && besideX != 0) {
            cell = besideX;
            cellY = lastCellY;
        } else if (order > 0) {
            face = 1;
        } else if (besideY != 0) {
            cell = besideY;
            cellX = lastCellX;
            face = 1;
        }
        return stop(cell, cellX, cellY, face);
    }
}

// Whether the ray's steps are both shorter than a cell, for castRay's proof.
bool rayStepsShort(const GameState& state, int angle)
{
    const int16_t stepX = state.RayStepX[angle];
    const int16_t stepY = state.RayStepY[angle];
    return stepX > -256 && stepX < 256 && stepY > -256 && stepY < 256;
}

// Paints `count` rows of one word column, from `word` down, with `value`.
void fillRows(uint16_t* word, int count, uint16_t value)
{
#pragma GCC unroll 4
    for (int k = 0; k < count; ++k)
        word[static_cast<std::ptrdiff_t>(k) * WORDS_PER_ROW] = value;
}

// Walls of half height 31 or less lie within rows 69 to 130 and take one texel row a row; higher
// ones are near walls, whose texel rows run over a few rows each.
constexpr int FAR_HALF_HEIGHT_LAST = 31;

// The near wall's rule: texel row t of a wall of half height h is painted from row
// nearRunStart(h, t) through nearRunRows(h) rows more, over the rows of the runs before it.
constexpr int nearRunStart(int halfHeight, int texelRow) { return 100 - halfHeight + halfHeight * texelRow / 32; }
constexpr int nearRunRows(int halfHeight) { return (halfHeight + 4) / 32; }

// paint(first, last, t) for each texel row t of a near wall in turn, its run held to the view's rows
// (first > last where it lies outside them). Checked, a run's end that leaves 16 bits raises.
template <bool FAST, class Paint>
constexpr void forEachNearRun(int halfHeight, Paint&& paint)
{
    for (int texelRow = 0; texelRow < TEXELS; ++texelRow) {
        const int start = nearRunStart(halfHeight, texelRow);
        int end = start + nearRunRows(halfHeight);
        if constexpr (!FAST)
            end = toInt16(end);
        paint(std::max(start, FIRST_VIEW_ROW), std::min(end, LAST_VIEW_ROW), texelRow);
    }
}

// A distant wall's rule: row k of its 2 halfHeight rows shows texel row k 63 / (2 halfHeight - 1).
constexpr int farTexelRow(int halfHeight, int k) { return k * 63 / (2 * halfHeight - 1); }

// The first and the last row a wall paints within the view.
constexpr int wallFirstRow(int halfHeight) { return std::max(100 - halfHeight, FIRST_VIEW_ROW); }
constexpr int wallLastRow(int halfHeight)
{
    if (halfHeight <= FAR_HALF_HEIGHT_LAST)
        return 99 + halfHeight;
    return std::min(nearRunStart(halfHeight, TEXELS - 1) + nearRunRows(halfHeight), LAST_VIEW_ROW);
}

// Walls up to this half height take their rows' texel rows from a table: a near wall's runs are a
// few rows long, too short to pay for a loop each.
constexpr int TABLE_HALF_HEIGHT_LAST = 159;

// The texel row each row of a wall shows, by its half height, from its first row on: the distant
// wall's rule, or the near wall's runs painted over each other by forEachNearRun itself.
constexpr auto TEXEL_ROWS = [] {
    std::array<std::array<uint8_t, LAST_VIEW_ROW + 1 - FIRST_VIEW_ROW>, TABLE_HALF_HEIGHT_LAST + 1> rows{};
    for (int halfHeight = 1; halfHeight <= TABLE_HALF_HEIGHT_LAST; ++halfHeight) {
        const auto paint = [&](int first, int last, int texelRow) {
            for (int row = first; row <= last; ++row)
                rows[static_cast<std::size_t>(halfHeight)][static_cast<std::size_t>(row - wallFirstRow(halfHeight))] =
                    static_cast<uint8_t>(texelRow);
        };
        if (halfHeight <= FAR_HALF_HEIGHT_LAST)
            for (int k = 0; k < 2 * halfHeight; ++k)
                paint(100 - halfHeight + k, 100 - halfHeight + k, farTexelRow(halfHeight, k));
        else
            forEachNearRun<true>(halfHeight, paint);
    }
    return rows;
}();

// Whether every near wall with floor rows below it, half heights up to FARTHEST_FLOOR_ROW - 1,
// ends at most one row below its bottom row 99 + halfHeight.
constexpr bool nearWallsEndAtMostOneRowBelow()
{
    for (int halfHeight = FAR_HALF_HEIGHT_LAST + 1; halfHeight < FARTHEST_FLOOR_ROW; ++halfHeight)
        if (wallLastRow(halfHeight) > 100 + halfHeight)
            return false;
    return true;
}

// The texel pairs of a textured wall: texel row t of texture column `column`, the right pixel and
// high byte, and of `previousColumn`, the left. FAST: both columns' texels proven colours and every
// colour's high word proven the colour shifted, so a pair is (right << 8) | left.
template <bool FAST>
class WallTexels {
public:
    WallTexels(const GameState& state, int texture, int column, int previousColumn) :
        state_(state), texture_(texture), column_(column), previousColumn_(previousColumn)
    {
        if constexpr (FAST) {
            right_ = texelColumn(state, texture, column);
            left_ = texelColumn(state, texture, previousColumn);
        }
    }

    // A proven pair, of single texels or of lanes of them.
    template <class T>
    static T shiftedPair(T right, T left)
    {
        return static_cast<T>((right << 8) | left);
    }

    uint16_t pair(int texelRow) const
    {
        if constexpr (FAST)
            return shiftedPair(static_cast<uint16_t>(right_[texelRow]), static_cast<uint16_t>(left_[texelRow]));
        else
            return wordPattern(toInt16(state_.ColourHighWord[state_.TextureBank(texture_, column_, texelRow)] +
                state_.TextureBank(texture_, previousColumn_, texelRow)));
    }

    // FAST: the pairs of all 64 texel rows, eight at a time.
    void allPairs(uint16_t* pairs) const
    {
        for (int k = 0; k < TEXELS; k += laneCount<WordLanes>)
            storeLanes(pairs + k, shiftedPair(loadLanes<WordLanes>(right_ + k), loadLanes<WordLanes>(left_ + k)));
    }

private:
    const GameState& state_;
    int texture_, column_, previousColumn_;
    const int16_t* right_ = nullptr;
    const int16_t* left_ = nullptr;
};

// Whether a near wall's arithmetic fits in 16 bits: its runs' ends grow with the texel row, so the
// last one's fitting proves every one's.
bool nearWallFits(int16_t halfHeight)
{
    return nearRunStart(halfHeight, TEXELS - 1) + nearRunRows(halfHeight) <= INT16_MAX;
}

// Paints `rows` rows of one word column from `word` down, row k with texel row texelRows[k]. FAST,
// a near wall, of 64 rows or more, makes each texel row's pair once (for fewer rows that costs more
// than it saves).
template <bool FAST>
void paintTexelRows(uint16_t* word, const uint8_t* texelRows, int rows, const WallTexels<FAST>& texels)
{
    if (FAST && rows >= TEXELS) {
        alignas(16) std::array<uint16_t, TEXELS> pairs;
        texels.allPairs(pairs.data());
#pragma GCC unroll 4
        for (int k = 0; k < rows; ++k)
            word[static_cast<std::ptrdiff_t>(k) * WORDS_PER_ROW] = pairs[texelRows[k]];
        return;
    }
#pragma GCC unroll 4
    for (int k = 0; k < rows; ++k)
        word[static_cast<std::ptrdiff_t>(k) * WORDS_PER_ROW] = texels.pair(texelRows[k]);
}

// A textured wall of half height `halfHeight` in word column wordColumn, within the view's rows.
// FAST: its texels as WallTexels<true> proves them and, for a near wall, nearWallFits, so nothing
// can fail, and a near wall up to TABLE_HALF_HEIGHT_LAST writes each row once, from TEXEL_ROWS;
// checked, a near wall paints its runs.
template <bool FAST>
void drawTexturedWall(GameState& state, int wordColumn, int16_t halfHeight, const WallTexels<FAST>& texels)
{
    uint16_t* column = state.FrameBuffer.data() + wordColumn;
    if (halfHeight >= 1 && halfHeight <= (FAST ? TABLE_HALF_HEIGHT_LAST : FAR_HALF_HEIGHT_LAST)) {
        const int first = wallFirstRow(halfHeight);
        paintTexelRows(column + first * WORDS_PER_ROW, TEXEL_ROWS[static_cast<std::size_t>(halfHeight)].data(),
            wallLastRow(halfHeight) + 1 - first, texels);
    } else if (halfHeight > FAR_HALF_HEIGHT_LAST) {
        forEachNearRun<FAST>(halfHeight, [&](int first, int last, int texelRow) {
            fillRows(column + first * WORDS_PER_ROW, last + 1 - first, texels.pair(texelRow));
        });
    }
}

// The floor cell of the last floor row drawn, carried on to the next row and column.
struct FloorCell {
    int16_t x = 0, y = 0;
};

// Every statement of every row under the trap. With no wall in the column the near-horizon rows
// look far outside the map; a failed cell keeps the last one found, in this column or before.
void drawFloorRowsChecked(
    GameState& state, const Eye& eye, int wordColumn, int16_t stepX, int16_t stepY, int nearest, FloorCell& cell)
{
    for (int j = nearest; j <= FARTHEST_FLOOR_ROW; ++j) {
        cell.x = guardedValue(state, cell.x, [&]() -> int16_t { return toInt16(eye.fixedX + divide(stepX, j)) / 256; });
        cell.y = guardedValue(state, cell.y, [&]() -> int16_t { return toInt16(eye.fixedY + divide(stepY, j)) / 256; });
        guarded(state, [&] {
            const int16_t floorColour = state.FloorMap(cell.x, cell.y);
            state.frameWord(wordColumn, 99 + j) = wordPattern(state.ColourPairWord[floorColour]);
        });
        guarded(state, [&] {
            const int16_t ceilingColour = state.CeilingMap(cell.x, cell.y);
            state.frameWord(wordColumn, 100 - j) = wordPattern(state.ColourPairWord[ceilingColour]);
        });
    }
}

constexpr int WORD_COLUMNS = 160;
// Words in a register, and registers in a group: along a row the word columns are taken sixteen at
// a time.
constexpr int WORD_LANES = 8;
constexpr int GROUP_REGISTERS = 2;
constexpr int GROUP_COLUMNS = GROUP_REGISTERS * WORD_LANES;
static_assert(WORD_COLUMNS % GROUP_COLUMNS == 0 && laneCount<WordLanes> == WORD_LANES);
using Mask = std::array<ShortLanes, GROUP_REGISTERS>;
// The first row j of a column that draws none along the rows.
constexpr int16_t NO_FLOOR_ROW = FARTHEST_FLOOR_ROW + 1;

// Where the mask's lanes are set, `words`, elsewhere `kept`.
WordLanes blend(WordLanes kept, WordLanes words, ShortLanes mask)
{
    const auto bits = lanesAs<WordLanes>(mask);
    return (kept & ~bits) | (words & bits);
}

// The least step s whose cell along an axis, (eye + s / j) >> 8 with the quotient truncated, is
// `cell` or more: the quotient must be at least t = 256 cell - eye, which for t >= 1 is s >= t j
// and otherwise s / j > t - 1, that is s >= (t - 1) j + 1.
int32_t leastStepInto(int32_t cell, int16_t eye, int j)
{
    const int32_t t = 256 * cell - eye;
    return t >= 1 ? t * j : (t - 1) * j + 1;
}

// The last rows, from row j on, whose points eye + step / j still lie in the cells of row j, four
// at a time, at most the farthest row. The points move monotonically towards the eye, so a cell is
// kept while they stay on its far side of the near line: for step > 0 while step / j >= need =
// 256 cell - eye, which always holds for need <= 0 and otherwise is j <= step / need; for step < 0
// while the quotient's magnitude -step / j >= need = eye - 256 (cell + 1) + 1 = -(256 cell - eye)
// - 255, likewise. With the points in the map, the magnitude and a need of 1 or more lie within
// 2^15, where divideExactlyToLast is exact up to the farthest row; a lane that always stays takes
// 32768 / 1, beyond it.
class RunEnds {
public:
    RunEnds(IntLanes steps, IntLanes eyes) :
        eyes_(eyes),
        backward_(steps < 0),
        bias_(backward_ & 254),
        still_(steps == 0),
        magnitudes_(convertLanes<FloatLanes>(selectLanes(backward_, -steps, steps)))
    {
    }

    // For the cells of row j along x, then y, of the least and the greatest step.
    int lastRow(IntLanes cells) const
    {
        const IntLanes need = ((((cells << 8) - eyes_) ^ backward_) - bias_);
        const IntLanes stays = still_ | (need < 1);
        const IntLanes last = divideExactlyToLast(selectLanes(stays, lanesOf<FloatLanes>(32768.0f), magnitudes_),
            convertLanes<FloatLanes>(selectLanes(stays, lanesOf<IntLanes>(1), need)));
        return std::min(leastLane(last), FARTHEST_FLOOR_ROW);
    }

private:
    IntLanes eyes_;
    IntLanes backward_;
    IntLanes bias_;
    IntLanes still_;
    FloatLanes magnitudes_;
};

// The map cells along an axis of row j, (eye + step / j) >> 8, for the eyes `eyes` and the steps
// `steps` (as singles): along x, then along y, or four columns' along one axis.
IntLanes cellsAt(IntLanes eyes, FloatLanes steps, int j)
{
    return (eyes + divideExactly(steps, lanesOf<FloatLanes>(static_cast<float>(j)))) >> 8;
}

// The floor and ceiling of the columns whose floor rows are proven (add), painted after the
// columns along the rows, sixteen word columns a group, eight words a store: a cell covers about
// 1.43 j word columns of row 99 + j but only j^2 / 100 rows of a column. Only a column's wall
// writes its floor words too, a near wall's last run one row below 99 + halfHeight: that word is
// kept (keepWallWord) and put back after the rows.
class FloorRows {
public:
    FloorRows(GameState& state, const Eye& eye) :
        state_(state), eye_(eye), eyes_{eye.fixedX, eye.fixedY, eye.fixedX, eye.fixedY}
    {
        from_.fill(NO_FLOOR_ROW);
    }
    FloorRows(const FloorRows&) = delete;
    FloorRows& operator=(const FloorRows&) = delete;

    // Takes word column wordColumn's rows 99 + j and 100 - j, j = nearest (1 to 92) to the farthest,
    // where no checked row could fail: the floor point moves monotonically towards the eye as j
    // grows, so when the nearest and the farthest row's points lie in the map (not negative, in 16
    // bits), every row's do, and the surface colours are proven. Whether it took them.
    bool add(int wordColumn, int16_t stepX, int16_t stepY, int nearest)
    {
        const auto x = static_cast<float>(stepX);
        const auto y = static_cast<float>(stepY);
        const auto j = static_cast<float>(nearest);
        constexpr auto FARTHEST = static_cast<float>(FARTHEST_FLOOR_ROW);
        const IntLanes points = eyes_ + divideExactly(FloatLanes{x, y, x, y}, FloatLanes{j, j, FARTHEST, FARTHEST});
        // A point lies in a cell of the map when 0 <= point < 256 x the map's size along its axis,
        // which also puts it in 16 bits.
        static_assert(256 * GameState::MAP_COLUMNS <= INT16_MAX + 1 && 256 * GameState::MAP_ROWS <= INT16_MAX + 1);
        constexpr int SIZE_X = 256 * GameState::MAP_COLUMNS;
        constexpr int SIZE_Y = 256 * GameState::MAP_ROWS;
        if (!allLanes((points >= 0) & (points < IntLanes{SIZE_X, SIZE_Y, SIZE_X, SIZE_Y})))
            return false;
        const auto c = static_cast<std::size_t>(wordColumn);
        stepX_[c] = stepX;
        stepY_[c] = stepY;
        from_[c] = static_cast<int16_t>(nearest);
        first_ = std::min(first_, nearest);
        carried_ = wordColumn;
        return true;
    }

    // The floor cell the checked rows carry on from column to column: where the column last taken
    // came after the cell, its farthest row's, as drawing it down to that row would leave it.
    void carry(FloorCell& cell)
    {
        if (carried_ < 0)
            return;
        const auto c = static_cast<std::size_t>(carried_);
        const auto x = static_cast<float>(stepX_[c]);
        const auto y = static_cast<float>(stepY_[c]);
        const IntLanes cells = cellsAt(eyes_, FloatLanes{x, y, x, y}, FARTHEST_FLOOR_ROW);
        cell.x = static_cast<int16_t>(cells[0]);
        cell.y = static_cast<int16_t>(cells[1]);
        carried_ = -1;
    }

    // The word the column's wall has left in `row`, one of the column's floor rows: put back after
    // the rows.
    void keepWallWord(int wordColumn, int row)
    {
        const auto k = static_cast<std::size_t>(kept_++);
        keptAt_[k] = &state_.frameWord(wordColumn, row);
        keptWord_[k] = *keptAt_[k];
    }

    // Every column added so far.
    void paint();

private:
    void paintGroup(std::size_t c);
    void paintColumns(std::size_t c, int j, const Mask& drawn);
    template <bool SOME>
    int paintRun(std::size_t c, uint16_t* horizon, int j, IntLanes cells, int rows, const Mask& drawn);

    WordLanes floorWords(int32_t cell) const
    {
        return lanesOf<WordLanes>(wordPattern(state_.ColourPairWord.data()[mapCells(state_.FloorMap)[cell]]));
    }
    WordLanes ceilingWords(int32_t cell) const
    {
        return lanesOf<WordLanes>(wordPattern(state_.ColourPairWord.data()[mapCells(state_.CeilingMap)[cell]]));
    }

    GameState& state_;
    const Eye& eye_;
    IntLanes eyes_;
    // The steps of a column not added are 0: any number will do for the bounds of its group.
    std::array<int16_t, WORD_COLUMNS> stepX_{};
    std::array<int16_t, WORD_COLUMNS> stepY_{};
    std::array<int16_t, WORD_COLUMNS> from_;
    int first_ = NO_FLOOR_ROW;
    // The column taken after the floor cell was last carried on, or -1.
    int carried_ = -1;
    // The words kept from walls, at most one a column, and where they go back.
    int kept_ = 0;
    std::array<uint16_t*, WORD_COLUMNS> keptAt_;
    std::array<uint16_t, WORD_COLUMNS> keptWord_;
};

// Row j of the group from word column c, each column that `drawn` marks from its own cell.
void FloorRows::paintColumns(std::size_t c, int j, const Mask& drawn)
{
    uint16_t* floorWord = state_.FrameBuffer.data() + (99 + j) * WORDS_PER_ROW + c;
    uint16_t* ceilingWord = state_.FrameBuffer.data() + (100 - j) * WORDS_PER_ROW + c;
    const int16_t* floorColours = mapCells(state_.FloorMap);
    const int16_t* ceilingColours = mapCells(state_.CeilingMap);
    const int16_t* pairWords = state_.ColourPairWord.data();
    const auto eyesX = lanesOf<IntLanes>(eye_.fixedX);
    const auto eyesY = lanesOf<IntLanes>(eye_.fixedY);
    alignas(16) std::array<int16_t, GROUP_COLUMNS> marks;
    std::memcpy(marks.data(), drawn.data(), sizeof marks);
    for (std::size_t k = 0; k < GROUP_COLUMNS; k += 4) {
        const auto stepsX = convertLanes<FloatLanes>(loadLanes<ShortQuad>(&stepX_[c + k]));
        const auto stepsY = convertLanes<FloatLanes>(loadLanes<ShortQuad>(&stepY_[c + k]));
        alignas(16) std::array<int32_t, 4> cells;
        storeLanes(cells.data(), cellsAt(eyesX, stepsX, j) * GameState::MAP_ROWS + cellsAt(eyesY, stepsY, j));
        for (std::size_t lane = 0; lane < 4; ++lane) {
            if (marks[k + lane] == 0)
                continue;
            const auto cell = static_cast<std::size_t>(cells[lane]);
            floorWord[k + lane] = wordPattern(pairWords[floorColours[cell]]);
            ceilingWord[k + lane] = wordPattern(pairWords[ceilingColours[cell]]);
        }
    }
}

// Whether cells along x, then along y, lie in the map.
bool inMap(IntLanes cells)
{
    return allLanes((cells >= 0) &
        (cells < IntLanes{GameState::MAP_COLUMNS, GameState::MAP_COLUMNS, GameState::MAP_ROWS, GameState::MAP_ROWS}));
}

// Rows j to j + rows - 1 of the group from word column c (row 99 at `horizon`), over which the
// cells of the group's least and greatest step stay `cells`, one cell or two neighbours along one
// axis: a column's cell grows with its step, so every column lies in those cells, and in the
// farther of two where its step is at least the least step into it (leastStepInto, within those
// steps over the run, so in 16 bits, and growing by t or t - 1 a row). SOME: only the columns
// `drawn` marks draw the rows, the others keep their words. Returns the row after them.
template <bool SOME>
int FloorRows::paintRun(std::size_t c, uint16_t* horizon, int j, IntLanes cells, int rows, const Mask& drawn)
{
    uint16_t* floorWord = horizon + j * WORDS_PER_ROW;
    uint16_t* ceilingWord = horizon + (1 - j) * WORDS_PER_ROW;
    const auto store = [&](uint16_t* row, std::size_t r, WordLanes words) {
        uint16_t* at = row + r * WORD_LANES;
        storeLanes(at, SOME ? blend(loadLanes<WordLanes>(at), words, drawn[r]) : words);
    };
    const int32_t cell = cells[0] * GameState::MAP_ROWS + cells[2];
    const WordLanes floor = floorWords(cell);
    const WordLanes ceiling = ceilingWords(cell);
    const bool alongX = cells[1] != cells[0];
    if (!alongX && cells[3] == cells[2]) {
        for (int k = 0; k < rows; ++k) {
            for (std::size_t r = 0; r < GROUP_REGISTERS; ++r) {
                store(floorWord, r, floor);
                store(ceilingWord, r, ceiling);
            }
            floorWord += WORDS_PER_ROW;
            ceilingWord -= WORDS_PER_ROW;
        }
        return j + rows;
    }
    const int32_t farCell = alongX ? cells[0] + 1 : cells[2] + 1;
    const int16_t eye = alongX ? eye_.fixedX : eye_.fixedY;
    const int32_t t = 256 * farCell - eye;
    // A column is far where its step passes the least step into the far cell less one; both fit in
    // 16 bits, the sum wraps only past the run.
    auto passed = lanesOf<WordLanes>(static_cast<uint16_t>(leastStepInto(farCell, eye, j) - 1));
    const auto growth = lanesOf<WordLanes>(static_cast<uint16_t>(t >= 1 ? t : t - 1));
    const int32_t beyond = cell + (alongX ? GameState::MAP_ROWS : 1);
    const WordLanes floorChange = floor ^ floorWords(beyond);
    const WordLanes ceilingChange = ceiling ^ ceilingWords(beyond);
    std::array<ShortLanes, GROUP_REGISTERS> axisSteps;
    for (std::size_t r = 0; r < GROUP_REGISTERS; ++r)
        axisSteps[r] = loadLanes<ShortLanes>((alongX ? &stepX_[c] : &stepY_[c]) + r * WORD_LANES);
    for (int k = 0; k < rows; ++k) {
        for (std::size_t r = 0; r < GROUP_REGISTERS; ++r) {
            const auto far = lanesAs<WordLanes>(axisSteps[r] > lanesAs<ShortLanes>(passed));
            store(floorWord, r, floor ^ (floorChange & far));
            store(ceilingWord, r, ceiling ^ (ceilingChange & far));
        }
        floorWord += WORDS_PER_ROW;
        ceilingWord -= WORDS_PER_ROW;
        passed += growth;
    }
    return j + rows;
}

// The group from word column c, down its rows from the nearest that a column draws. A row that
// not every column draws is a run of its own where its cells lie in the map, and else each
// column's own. The rest go in runs over which the cells of the least and greatest steps stay the
// same, which lastRow finds; where those are more than two neighbours, the row takes each column's
// own.
void FloorRows::paintGroup(std::size_t c)
{
    const auto [nearest, farthest] = boundsOf(&from_[c], GROUP_COLUMNS);
    if (nearest > FARTHEST_FLOOR_ROW)
        return;
    const IntLanes eyes{eye_.fixedX, eye_.fixedX, eye_.fixedY, eye_.fixedY};
    const auto [leastX, greatestX] = boundsOf(&stepX_[c], GROUP_COLUMNS);
    const auto [leastY, greatestY] = boundsOf(&stepY_[c], GROUP_COLUMNS);
    const IntLanes steps{leastX, greatestX, leastY, greatestY};
    const auto bounds = convertLanes<FloatLanes>(steps);
    const RunEnds runEnds(steps, eyes);
    Mask everyColumn;
    everyColumn.fill(lanesOf<ShortLanes>(-1));
    // Row 99 of the group: floor row 99 + j lies j rows below, ceiling row 100 - j j - 1 above.
    uint16_t* const horizon = state_.FrameBuffer.data() + 99 * WORDS_PER_ROW + c;
    int j = nearest;
    while (j <= FARTHEST_FLOOR_ROW) {
        const IntLanes cells = cellsAt(eyes, bounds, j);
        const bool spread = cells[1] - cells[0] + cells[3] - cells[2] > 1;
        if (j < farthest) {
            Mask drawn;
            for (std::size_t r = 0; r < GROUP_REGISTERS; ++r)
                drawn[r] = loadLanes<ShortLanes>(&from_[c + r * WORD_LANES]) <= lanesOf<ShortLanes>(j);
            if (spread || !inMap(cells))
                paintColumns(c, j, drawn);
            else
                paintRun<true>(c, horizon, j, cells, 1, drawn);
            ++j;
        } else if (spread) {
            paintColumns(c, j++, everyColumn);
        } else {
            j = paintRun<false>(c, horizon, j, cells, runEnds.lastRow(cells) + 1 - j, everyColumn);
        }
    }
}

// Every cell a column that draws a row looks up lies in the map (proven for its rows, so not
// negative: the whole cell is a shift), and the quotients are exact (divideExactly) whatever the
// column.
void FloorRows::paint()
{
    if (first_ <= FARTHEST_FLOOR_ROW)
        for (std::size_t c = 0; c < WORD_COLUMNS; c += GROUP_COLUMNS)
            paintGroup(c);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kept_); ++k)
        *keptAt_[k] = keptWord_[k];
}

// Floor and ceiling of one word column, from the horizon outwards: the ray meets the floor of row
// 99 + j at ground distance factor / j, and the ceiling of row 100 - j above it. Where `alongRows`
// (the call draws floors fast, every surface colour is one, and the column's wall cannot stop
// part-way over a floor row), a column whose rows are proven goes to `rows`, to be drawn along the
// rows after the columns; every other one is drawn down the column now, before its wall. Whether
// it went to `rows`.
bool drawFloorAndCeiling(GameState& state, const Eye& eye, int wordColumn, int16_t halfHeight, float cosine, float sine,
    float factor, bool alongRows, FloorCell& cell, FloorRows& rows, ViewPaths& taken)
{
    // The products are exact in double; a single product would round some steps the wrong way
    // and move floor cells.
    const int16_t stepX = roundToInt16(static_cast<double>(cosine) * factor * 256.0);
    const int16_t stepY = roundToInt16(static_cast<double>(sine) * factor * 256.0);
    const int nearest = halfHeight + 1;
    if (nearest > FARTHEST_FLOOR_ROW)
        return false;
    // Row j = 0 would divide by zero.
    if (alongRows && nearest >= 1 && rows.add(wordColumn, stepX, stepY, nearest)) {
        taken.take(ViewPath::FloorAlongRows);
        return true;
    }
    rows.carry(cell);
    drawFloorRowsChecked(state, eye, wordColumn, stepX, stepY, nearest, cell);
    taken.take(ViewPath::FloorDownColumns);
    return false;
}

// Runs of neighbouring word columns at least this wide are painted a row at a time.
constexpr int SOLID_BAND_WIDTH = 12;

// Paints rows [0, rows) of `count` (at least eight) neighbouring words from `to` on with the words
// of `from`, eight at a time held in a register over the rows; the last eight from count - 8 on,
// over some already painted the same.
constexpr int BAND_LANES = laneCount<WordLanes>;
static_assert(SOLID_BAND_WIDTH >= BAND_LANES);
void paintBand(uint16_t* to, const uint16_t* from, std::ptrdiff_t count, int rows)
{
    const auto paintLanes = [&](std::ptrdiff_t k) {
        const auto words = loadLanes<WordLanes>(from + k);
        uint16_t* word = to + k;
#pragma GCC unroll 8
        for (int row = 0; row < rows; ++row)
            storeLanes(word + static_cast<std::ptrdiff_t>(row) * WORDS_PER_ROW, words);
    };
    for (std::ptrdiff_t k = 0; k + BAND_LANES < count; k += BAND_LANES)
        paintLanes(k);
    paintLanes(count - BAND_LANES);
}

// Solid-colour walls, collected while the columns are drawn and painted after them (also when an
// error leaves the columns, so the walls before it show): nothing else of the call writes their
// rows, so the order does not show. Every wall spans rows 99 and 100, so neighbouring walls share
// the rows of the lowest: a wide enough run paints those a row at a time, and each wall its own
// rows above and below as a column.
class SolidWalls {
public:
    explicit SolidWalls(GameState& state) : state_(state) { }
    SolidWalls(const SolidWalls&) = delete;
    SolidWalls& operator=(const SolidWalls&) = delete;

    // Word columns come in increasing order, each with first <= last.
    void add(int wordColumn, int first, int last, uint16_t word)
    {
        const auto c = static_cast<std::size_t>(wordColumn);
        words_[c] = word;
        first_[c] = static_cast<int16_t>(first);
        last_[c] = static_cast<int16_t>(last);
        if (runs_ > 0 && runEnd_[static_cast<std::size_t>(runs_ - 1)] == wordColumn) {
            ++runEnd_[static_cast<std::size_t>(runs_ - 1)];
        } else {
            runStart_[static_cast<std::size_t>(runs_)] = wordColumn;
            runEnd_[static_cast<std::size_t>(runs_)] = wordColumn + 1;
            ++runs_;
        }
    }

    // Every wall added so far.
    void paint()
    {
        for (int run = 0; run < runs_; ++run)
            paintRun(runStart_[static_cast<std::size_t>(run)], runEnd_[static_cast<std::size_t>(run)]);
    }

private:
    // Word columns [start, end).
    void paintRun(int start, int end)
    {
        uint16_t* buffer = state_.FrameBuffer.data();
        if (end - start < SOLID_BAND_WIDTH) {
            for (int c = start; c < end; ++c) {
                const auto k = static_cast<std::size_t>(c);
                fillRows(buffer + first_[k] * WORDS_PER_ROW + c, last_[k] + 1 - first_[k], words_[k]);
            }
            return;
        }
        int bandFirst = FIRST_VIEW_ROW;
        int bandLast = LAST_VIEW_ROW;
        for (auto k = static_cast<std::size_t>(start); k < static_cast<std::size_t>(end); ++k) {
            bandFirst = std::max<int>(bandFirst, first_[k]);
            bandLast = std::min<int>(bandLast, last_[k]);
        }
        paintBand(buffer + bandFirst * WORDS_PER_ROW + start, &words_[static_cast<std::size_t>(start)], end - start,
            bandLast + 1 - bandFirst);
        for (int c = start; c < end; ++c) {
            const auto k = static_cast<std::size_t>(c);
            fillRows(buffer + first_[k] * WORDS_PER_ROW + c, bandFirst - first_[k], words_[k]);
            fillRows(buffer + (bandLast + 1) * WORDS_PER_ROW + c, last_[k] - bandLast, words_[k]);
        }
    }

    GameState& state_;
    // Only the entries add has written are read.
    std::array<uint16_t, WORD_COLUMNS> words_;
    std::array<int16_t, WORD_COLUMNS> first_;
    std::array<int16_t, WORD_COLUMNS> last_;
    // Runs of neighbouring columns, [start, end): at most every other column starts one.
    std::array<int, std::size_t{WORD_COLUMNS} / 2> runStart_;
    std::array<int, std::size_t{WORD_COLUMNS} / 2> runEnd_;
    int runs_ = 0;
};

// The view's 320 columns from left to right, a ray cast for each pair: depths, floor, ceiling and
// walls, the solid-colour walls into `solidWalls` for the caller to paint.
void drawColumns(GameState& state, const Eye& eye, float colourClock, int16_t viewAngle, bool fast,
    SolidWalls& solidWalls, FloorRows& floorRows, ViewPaths& taken)
{
    const GameState::ViewProof& proof = state.viewProof;
    // The eye's cell inside the map's border, for castRay's proof.
    const bool eyeInside = fast && proof.mapWalled && eye.fixedX >= 256 && eye.fixedY >= 256 &&
        eye.fixedX / 256 < GameState::MAP_COLUMNS - 1 && eye.fixedY / 256 < GameState::MAP_ROWS - 1;
    // Every surface colour a colour: no floor or ceiling row of a column whose cells are in the map
    // can fail.
    const bool floorsAlongRows = fast && proof.surfaceColours;

    // Carried from column to column: a statement abandoned by the error trap leaves its
    // variable as the previous column (or row) set it.
    Hit hit;
    int rayAngle = 0;
    int16_t halfHeight = 0;  // of the wall, in rows: it spans rows 100 - halfHeight to halfHeight + 99
    int16_t textureColumn = 0;
    int16_t previousTextureColumn = 0;
    FloorCell floorCell;

    const bool anglesInRange = fast && rayAnglesInRange(state, viewAngle);
    taken.take(anglesInRange ? ViewPath::RayAngleFast : ViewPath::RayAngleChecked, 320);
    // One entry of each a column: i runs over the entries.
    const int16_t* columnAngles = state.ColumnAngle.data();
    float* depths = state.DepthBuffer.data();
    const float* factors = state.ColumnFactor.data();
    static_assert(decltype(state.ColumnAngle)::size == 320 && decltype(state.DepthBuffer)::size == 320 &&
        decltype(state.ColumnFactor)::size == 320);
    for (int i = 0; i < 320; ++i) {
        if (anglesInRange) {
            const int sum = columnAngles[i] + viewAngle + 1800;
            rayAngle = sum >= 1800 ? sum - 1800 : sum;
        } else {
            rayAngle = guardedValue(
                state, rayAngle, [&] { return modulo(toInt16(state.ColumnAngle[i] + viewAngle + 1800), 1800); });
        }
        const int wordColumn = i / 2;
        if (i % 2 == 0) {
            if (eyeInside && rayStepsShort(state, rayAngle)) {
                hit = castRay<true>(state, eye, rayAngle);
                taken.take(ViewPath::RayFast);
            } else {
                hit = guardedValue(state, hit, [&] { return castRay<false>(state, eye, rayAngle); });
                taken.take(ViewPath::RayChecked);
            }
        }

        // Distance along this column's own ray to the face found, and where on the face it lands;
        // the flips make every face's texture run left to right as the viewer sees it.
        const float sine = state.SineTable[rayAngle];
        const float cosine = state.CosineTable[rayAngle];
        const bool yFace = hit.face == 1;
        const float depth = yFace ? (static_cast<float>(hit.cellY) + hit.lineOffsetY) / sine
                                  : (static_cast<float>(hit.cellX) + hit.lineOffsetX) / cosine;
        const float along = yFace ? depth * cosine + eye.x : depth * sine + eye.y;
        const bool flipped = yFace ? hit.backwardY == 0 : hit.backwardX == 1;
        textureColumn = guardedValue(state, textureColumn, [&] { return textureColumnAt(along, flipped); });
        depths[i] = depth;

        if (i % 2 == 1) {
            const float factor = factors[i];
            // A pair straddling a face's direction gives a huge negative depth and a height of 0.
            halfHeight = guardedValue(state, halfHeight, [&] { return roundToInt16(factor / depth); });
            const int16_t cell = hit.cell;
            const bool textured = cell <= GameState::TEXTURE_LAST;
            const bool fastTexture = fast && textured && proof.highWordsShifted &&
                texelColumnFast(proof, cell, textureColumn) && texelColumnFast(proof, cell, previousTextureColumn) &&
                (halfHeight <= FAR_HALF_HEIGHT_LAST || nearWallFits(halfHeight));
            // Only a near textured wall paints below its bottom row, 99 + halfHeight: its last texel
            // row's run. Drawn fast it always gets there, and the floor leaves those rows to it;
            // drawn checked it may stop before, and the floor goes first, down the column.
            const bool nearTexture = textured && halfHeight > FAR_HALF_HEIGHT_LAST;
            const bool floorAlongRows = drawFloorAndCeiling(state, eye, wordColumn, halfHeight, cosine, sine, factor,
                floorsAlongRows && (!nearTexture || fastTexture), floorCell, floorRows, taken);

            if (!textured) {
                int16_t colour = cell;
                // Runs 40 colours a cell along the face and 10 a second, summed in double, where it
                // is exact (in single the clock's hundreds of thousands would round it to 1/16 of
                // a colour); the mask leaves 0 to 255.
                if (cell == 17)
                    colour = guardedValue(state, colour, [&] {
                        return static_cast<int16_t>(
                            floorToInt32(static_cast<double>(along) * 40.0 + colourClock) & 255);
                    });
                const uint16_t word = wordPattern(state.ColourPairWord[colour]);
                const int first = wallFirstRow(halfHeight);
                const int last = std::min(halfHeight + 99, LAST_VIEW_ROW);
                if (!fast)
                    fillRows(state.FrameBuffer.data() + first * WORDS_PER_ROW + wordColumn, last + 1 - first, word);
                else if (first <= last)
                    solidWalls.add(wordColumn, first, last, word);
            } else if (fastTexture) {
                taken.take(ViewPath::WallFast);
                drawTexturedWall(
                    state, wordColumn, halfHeight, WallTexels<true>(state, cell, textureColumn, previousTextureColumn));
                static_assert(nearWallsEndAtMostOneRowBelow());
                if (floorAlongRows && nearTexture && wallLastRow(halfHeight) > 99 + halfHeight)
                    floorRows.keepWallWord(wordColumn, 100 + halfHeight);
            } else {
                taken.take(ViewPath::WallChecked);
                guarded(state, [&] {
                    drawTexturedWall(state, wordColumn, halfHeight,
                        WallTexels<false>(state, cell, textureColumn, previousTextureColumn));
                });
            }
        }
        previousTextureColumn = textureColumn;
    }
}

}  // namespace

int16_t textureColumnAt(float along, bool flipped)
{
    if (along >= 0.0f && along < WHOLE_SINGLES)
        return textureColumnFast(along, flipped);
    const int16_t column = floorToInt16((along - std::floor(along)) * 63.9f);
    return flipped ? toInt16(63 - column) : column;
}

void proveViewTables(GameState& state)
{
    GameState::ViewProof& proof = state.viewProof;
    proof.surfaceColours =
        ((bitsOfAny(mapCells(state.FloorMap), MAP_CELLS) | bitsOfAny(mapCells(state.CeilingMap), MAP_CELLS)) & ~0xFF) ==
        0;
    bool walled = (bitsOfAny(mapCells(state.WorldMap), MAP_CELLS) & 0x8000) == 0;
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        walled = walled && state.WorldMap(x, 0) != 0 && state.WorldMap(x, GameState::MAP_ROWS - 1) != 0;
    for (int y = 0; y < GameState::MAP_ROWS; ++y)
        walled = walled && state.WorldMap(0, y) != 0 && state.WorldMap(GameState::MAP_COLUMNS - 1, y) != 0;
    proof.mapWalled = walled;
    proof.highWordsShifted = true;
    for (int colour = 0; colour < 256; ++colour)
        proof.highWordsShifted =
            proof.highWordsShifted && static_cast<uint16_t>(state.ColourHighWord[colour]) == colour << 8;
    for (int texture = 0; texture < TEXTURES; ++texture)
        for (int column = 0; column < TEXELS; ++column)
            proof.texelColumns[static_cast<std::size_t>(texture) * TEXELS + static_cast<std::size_t>(column)] =
                (bitsOfAny(texelColumn(state, texture, column), TEXELS) & ~0xFF) == 0;
}

namespace {
ViewPaths renderViewIn(GameState& state, Machine& machine, float x, float y, int16_t viewAngle, bool fast)
{
    Eye eye;
    eye.x = x;
    eye.y = y;
    eye.fixedX = guardedValue(state, eye.fixedX, [&] { return roundToInt16(x * 256.0f); });
    eye.fixedY = guardedValue(state, eye.fixedY, [&] { return roundToInt16(y * 256.0f); });
    eye.cellX = static_cast<int16_t>(eye.fixedX / 256);
    eye.cellY = static_cast<int16_t>(eye.fixedY / 256);
    const float colourClock = machine.clock() * 10.0f;
    SolidWalls solidWalls(state);
    FloorRows floorRows(state, eye);
    ViewPaths taken;
    try {
        drawColumns(state, eye, colourClock, viewAngle, fast, solidWalls, floorRows, taken);
    } catch (...) {
        // An error the trap does not take leaves the call here: the walls and floors of the
        // columns before it still show, as everything else drawn before it does.
        floorRows.paint();
        solidWalls.paint();
        throw;
    }
    floorRows.paint();
    solidWalls.paint();
    return taken;
}
}  // namespace

ViewPaths renderView(GameState& state, Machine& machine, float x, float y, int16_t viewAngle)
{
    return renderViewIn(state, machine, x, y, viewAngle, state.viewProof.fastPaths);
}

ViewPaths renderViewChecked(GameState& state, Machine& machine, float x, float y, int16_t viewAngle)
{
    return renderViewIn(state, machine, x, y, viewAngle, false);
}

}  // namespace bf
