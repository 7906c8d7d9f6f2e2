// The small world the combat tests play in.
#pragma once

#include "core/game_state.h"
#include "render/trig_tables.h"

#include <memory>

namespace bf::test {

// A frame of 1/16 s makes 0.875 ticks: every life and countdown below stays exact.
inline constexpr float FRAME_TIME = 0.0625f;
inline constexpr float FRAME_TICKS = 0.875f;

// An open 60 x 30 box with a wall border, viewer and player at (10.5, 10.5), every enemy dead.
inline std::unique_ptr<GameState> openBox(float frameTime = FRAME_TIME)
{
    auto state = std::make_unique<GameState>();
    buildTables(*state);
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y)
            state->WorldMap(x, y) = (x == 0 || y == 0 || x == 59 || y == 29) ? 1 : 0;
    state->errorTrapInstalled = 1;
    state->frameTime = frameTime;
    state->frameTicks = 14.0f * frameTime;
    state->viewX = state->playerX = 10.5f;
    state->viewY = state->playerY = 10.5f;
    state->health = 100;
    return state;
}

}  // namespace bf::test
