// The movement probe that keeps bodies and projectiles out of walls, and the bearing routine.
#pragma once

#include <cstdint>

namespace bf {
struct GameState;

struct ProbeResult {
    int16_t hitColumn;
    int16_t hitRow;
};

// The WorldMap value of a cell; a cell outside the map counts as a wall. Projectiles judge the
// cell the probe reports by it.
int16_t cellValue(const GameState& state, int column, int row);

// Looks at the cell that (x, y) would reach in one frameTime at (vx, vy) and zeroes the
// velocity components that would carry the point into a wall. Returns the reported cell.
// A cell outside the map counts as a wall.
ProbeResult probeMove(const GameState& state, float x, float y, float& vx, float& vy);
// probeMove with every floor and cell read checked, as probeMove takes them where a point or the
// one it would reach lies outside the map: the reference its plain reads are held to.
ProbeResult probeMoveChecked(const GameState& state, float x, float y, float& vx, float& vy);

// The bearing in degrees of the difference (dx, dy), y difference first; leaves bearing
// unchanged when both are 0.
void bearingTo(float dy, float dx, float& bearing);

}  // namespace bf
