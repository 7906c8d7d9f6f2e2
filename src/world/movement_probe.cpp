// The movement probe and the bearing routine.
#include "world/movement_probe.h"

#include "core/game_state.h"
#include "core/numbers.h"

#include <cmath>

namespace bf {

namespace {

// A cell beyond the border blocks like a wall, so a body knocked past the edge in one frame is
// stopped there instead of reading outside the map.
constexpr int16_t OUTSIDE_CELL = 1;

// Whether (x, y) lies in the map's cells, 0 <= x < 60 and 0 <= y < 30; NaN does not.
bool insideMap(float x, float y) { return x >= 0 && x < GameState::MAP_COLUMNS && y >= 0 && y < GameState::MAP_ROWS; }

// INSIDE: the point and the one it would reach both lie in the map (insideMap). Then every floor
// is the truncation, a column 0 to 59 and a row 0 to 29, so each cell the probe reads (the one
// reached and a diagonal step's two side cells) is a cell of the map, read where the map holds
// it (x * MAP_ROWS + y), and no component leaves the map.
template <bool INSIDE>
ProbeResult probeCells(const GameState& state, float x, float y, float nextX, float nextY, float& vx, float& vy)
{
    const int16_t* cells = &state.WorldMap(0, 0);
    const auto floorOf = [](float value) -> int16_t {
        if constexpr (INSIDE)
            return floorProven(value);
        else
            return floorToInt16(value);
    };
    const auto cellAt = [&](int column, int row) -> int16_t {
        if constexpr (INSIDE)
            return cells[column * GameState::MAP_ROWS + row];
        else
            return cellValue(state, column, row);
    };
    const int16_t oldColumn = floorOf(x);
    const int16_t oldRow = floorOf(y);
    int16_t hitColumn = floorOf(nextX);
    int16_t hitRow = floorOf(nextY);
    const bool leavesColumns = !INSIDE && (hitColumn < 0 || hitColumn >= GameState::MAP_COLUMNS);
    const bool leavesRows = !INSIDE && (hitRow < 0 || hitRow >= GameState::MAP_ROWS);
    const int signX = sign(vx);
    const int signY = sign(vy);
    const int steps = (hitColumn - oldColumn) * signX + (hitRow - oldRow) * signY;
    const bool diagonal = steps == 2;

    int16_t value = cellAt(hitColumn, hitRow);
    bool blocked = true;
    bool zeroVy = hitColumn == oldColumn;
    bool zeroVx = hitRow == oldRow;
    int16_t sideX = 0;
    int16_t sideY = 0;
    int order = 0;

    if (diagonal) {
        sideY = cellAt(oldColumn, hitRow);
        sideX = cellAt(hitColumn, oldRow);
        // The grid corner the step passes: which of its two lines the path crosses first
        // decides which side cell it runs through.
        const int cornerColumn = signX == 1 ? hitColumn : hitColumn + 1;
        const int cornerRow = signY == 1 ? hitRow : hitRow + 1;
        const float cornerX = static_cast<float>(cornerColumn);
        const float cornerY = static_cast<float>(cornerRow);
        const float cross = (nextX - x) * (cornerY - y) - (nextY - y) * (cornerX - x);
        order = signX * signY * sign(cross);

        if (order == 1 && sideX + value == 0)
            blocked = false;
        if (order == -1 && sideY + value == 0)
            blocked = false;

        if (sideX != 0) {
            zeroVx = true;
            value = sideX;
            if (order == 1)
                hitRow = oldRow;
        } else {
            zeroVy = true;
        }
        if (sideY != 0) {
            zeroVy = true;
            value = sideY;
            if (order == -1)
                hitColumn = oldColumn;
        } else {
            zeroVx = true;
        }
    }

    if (value == 0)
        blocked = false;

    if (blocked) {
        if (diagonal && sideX == 0 && sideY == 0) {
            // Only the diagonal cell blocks: stop the component of the line crossed first.
            if (order == 1)
                vx = 0;
            else
                vy = 0;
        } else {
            if (zeroVx)
                vx = 0;
            if (zeroVy)
                vy = 0;
        }
    }
    // A body knocked past the border crosses more than one grid line in a frame, and a step that
    // changes both its column and its row by more than a diagonal's one each stops no component
    // above: whatever the cells, the component that would carry it out of the map is stopped.
    if (leavesColumns)
        vx = 0;
    if (leavesRows)
        vy = 0;
    return {hitColumn, hitRow};
}

}  // namespace

int16_t cellValue(const GameState& state, int column, int row)
{
    if (!state.WorldMap.contains(column, row))
        return OUTSIDE_CELL;
    return state.WorldMap(column, row);
}

ProbeResult probeMove(const GameState& state, float x, float y, float& vx, float& vy)
{
    const float nextX = x + vx * state.frameTime;
    const float nextY = y + vy * state.frameTime;
    if (insideMap(x, y) && insideMap(nextX, nextY))
        return probeCells<true>(state, x, y, nextX, nextY, vx, vy);
    return probeCells<false>(state, x, y, nextX, nextY, vx, vy);
}

ProbeResult probeMoveChecked(const GameState& state, float x, float y, float& vx, float& vy)
{
    const float nextX = x + vx * state.frameTime;
    const float nextY = y + vy * state.frameTime;
    return probeCells<false>(state, x, y, nextX, nextY, vx, vy);
}

void bearingTo(float dy, float dx, float& bearing)
{
    // The game's own degrees-per-radian factor, a little above 180 / pi.
    constexpr float DEGREES_PER_RADIAN = 57.2958f;
    if (dx == 0) {
        if (dy > 0)
            bearing = 90;
        else if (dy < 0)
            bearing = 270;
        return;
    }
    // The arctangent is taken in double and stored as a single, so that every machine's library
    // gives the same, nearest single.
    const float angle = static_cast<float>(std::atan(static_cast<double>(dy / dx)));
    const float degrees = angle * DEGREES_PER_RADIAN;
    if (dx > 0)
        bearing = static_cast<float>(roundToInt32(degrees + 360.0f) % 360);
    else
        bearing = degrees + 180.0f;
}

}  // namespace bf
