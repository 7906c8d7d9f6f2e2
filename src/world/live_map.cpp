#include "world/live_map.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/numbers.h"

namespace bf {
namespace {

// Marks are colours, as the open cells' 0 is: writing them keeps the renderer's proof that texture
// 4's texels are colours (GameState::viewProof).
constexpr int16_t PLAYER_MARK = 1;
constexpr int16_t ENEMY_MARK = 4;

// The map texel of the cell that position (x, y) lies in.
int16_t& mapTexel(GameState& state, float x, float y)
{
    return state.TextureBank(MAP_TEXTURE, floorToInt16(x) + MAP_TEXEL_COLUMN, floorToInt16(y) + MAP_TEXEL_ROW);
}

}  // namespace

void drawMapPicture(GameState& state)
{
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y)
            state.TextureBank(MAP_TEXTURE, x + MAP_TEXEL_COLUMN, y + MAP_TEXEL_ROW) = state.WorldMap(x, y);
}

void clearMapMarks(GameState& state)
{
    guarded(state, [&] { mapTexel(state, state.viewX, state.viewY) = 0; });
    for (int i = 0; i <= GameState::ENEMY_LAST; ++i)
        guarded(state, [&] { mapTexel(state, state.Enemy[i].x, state.Enemy[i].y) = 0; });
}

void setMapMarks(GameState& state, int enemy)
{
    guarded(state, [&] { mapTexel(state, state.playerX, state.playerY) = PLAYER_MARK; });
    guarded(state, [&] {
        const EnemyRecord& record = state.Enemy[enemy];
        if (record.health > 0 && enemy != GameState::ROBOT)
            mapTexel(state, record.x, record.y) = ENEMY_MARK;
    });
}

void removeIceBlock(GameState& state, int column, int row)
{
    guarded(state, [&] { state.WorldMap(column, row) = 0; });
    // An open cell keeps the map's cells not negative, and its texel a colour, but opens the
    // border where it lies on it: then the renderer may no longer take the map as walled.
    if (column == 0 || row == 0 || column == GameState::MAP_COLUMNS - 1 || row == GameState::MAP_ROWS - 1)
        state.viewProof.mapWalled = false;
    guarded(state, [&] { state.TextureBank(MAP_TEXTURE, column + MAP_TEXEL_COLUMN, row + MAP_TEXEL_ROW) = 0; });
}

}  // namespace bf
