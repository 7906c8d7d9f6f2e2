// What holds after every frame of any game, whatever its keys and its clock: every body inside the
// map, the player in a free cell, the view angle a whole turn's step, the kills counted, the
// frame time within its clamp, and every word of the view drawn. The soak and the fuzzers check
// it frame by frame.
//
// The view is drawn whole but for the gaps the error trap leaves: floor and ceiling rows whose
// floor point lies outside the map keep the last frame's words.
#pragma once

#include "core/game_state.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace bf::test {

// A word no frame can draw into the view: walls, floor and ceiling put the same colour in both
// bytes or take both from the textures (colours up to 148), and a figure changes one byte to a
// colour of its own, so no drawn word has a low byte of 255 and a high byte of 254.
inline constexpr uint16_t UNDRAWN_VIEW_WORD = 0xFEFF;
inline constexpr int FIRST_VIEW_ROW = 8;
inline constexpr int LAST_VIEW_ROW = 191;
inline constexpr int FRAME_WORD_COLUMNS = 160;

// Before a frame: every word of the view rows marked undrawn, so that brokenInvariant can tell
// a word the frame drew from one it left as the last frame had it.
inline void markViewUndrawn(GameState& state)
{
    for (int row = FIRST_VIEW_ROW; row <= LAST_VIEW_ROW; ++row)
        for (int column = 0; column < FRAME_WORD_COLUMNS; ++column)
            state.frameWord(column, row) = UNDRAWN_VIEW_WORD;
}

namespace detail {
inline bool insideMap(float x, float y)
{
    return x >= 0.0f && x < float(GameState::MAP_COLUMNS) && y >= 0.0f && y < float(GameState::MAP_ROWS);
}

// The description of a broken invariant, built only once one is found.
template <class... Parts>
std::string describe(const Parts&... parts)
{
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}
}  // namespace detail

// After a frame: empty while every invariant holds, else what the first broken one is. The view
// check means something only when markViewUndrawn ran before the frame. Allocates nothing while
// the invariants hold.
inline std::string brokenInvariant(GameState& state)
{
    using detail::describe;
    if (!detail::insideMap(state.playerX, state.playerY)) {
        return describe("the player at (", state.playerX, ", ", state.playerY, ") is outside the map");
    }
    const int column = int(std::floor(state.playerX));
    const int row = int(std::floor(state.playerY));
    if (state.WorldMap(column, row) != 0) {
        return describe("the player at (", state.playerX, ", ", state.playerY, ") stands in cell (", column, ", ", row,
            ") of value ", state.WorldMap(column, row));
    }
    int dead = 0;
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        const EnemyRecord& enemy = state.Enemy[e];
        if (!detail::insideMap(enemy.x, enemy.y)) {
            return describe("enemy ", e, " at (", enemy.x, ", ", enemy.y, ") is outside the map");
        }
        dead += enemy.health < 1;
    }
    if (state.viewAngle < 0 || state.viewAngle > 1799) {
        return describe("viewAngle ", state.viewAngle, " is outside 0 to 1799");
    }
    if (state.kills != dead) {
        return describe("kills ", state.kills, " but ", dead, " enemies below 1 health");
    }
    if (!(state.frameTime >= 0.0f && state.frameTime <= 0.1f)) {
        return describe("frameTime ", state.frameTime, " is outside 0 to 0.1");
    }
    // Every wall row of every pair of columns is drawn. A floor or ceiling row may be left as the
    // last frame had it: where its floor point lies outside the map, near the horizon of a column
    // whose wall is far or was found by the other column of its pair, the row's statement fails
    // and is skipped. The wall's half height is the frame's own, from the odd column's depth; one
    // that does not fit 16 bits is skipped too, and the pair keeps the last pair's.
    double halfHeight = 0.0;
    for (int c = 0; c < FRAME_WORD_COLUMNS; ++c) {
        const float quotient = state.ColumnFactor[2 * c + 1] / state.DepthBuffer[2 * c + 1];
        const double rounded = std::nearbyint(quotient);
        if (rounded >= -32768.0 && rounded <= 32767.0)
            halfHeight = rounded;
        for (int r = FIRST_VIEW_ROW; r <= LAST_VIEW_ROW; ++r) {
            const bool wallRow = r >= 100 - halfHeight && r <= 99 + halfHeight;
            if (wallRow && state.frameWord(c, r) == UNDRAWN_VIEW_WORD)
                return describe("frame buffer word (", c, ", ", r, ") of the wall was not drawn");
        }
    }
    return {};
}

}  // namespace bf::test
