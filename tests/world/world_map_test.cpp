/*
 * Checks how bf::loadWorldMap fills the 60 by 30 WorldMap grid from consecutive level data items,
 * one text item per row, starting at levelReadPosition. Each test sets that position and
 * errorTrapInstalled on a new GameState before loading. Moving the start by one item either way
 * shifts the rows and provokes a failed read, which throws bf::RunError without the trap and is
 * skipped with it.
 */
#include "world/world_map.h"

#include "core/game_state.h"
#include "core/level_data.h"
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int FIRST_MAP_ROW_ITEM = 190;
constexpr int COLOUR_TEXT_ITEM = 189;

std::unique_ptr<bf::GameState> loadedMap()
{
    auto state = std::make_unique<bf::GameState>();
    state->errorTrapInstalled = 1;
    state->levelReadPosition = FIRST_MAP_ROW_ITEM;
    bf::loadWorldMap(*state);
    return state;
}

TEST(WorldMap, CellsHoldTheMapCharactersLessFortyEight)
{
    auto state = loadedMap();
    const auto& map = state->WorldMap;
    EXPECT_EQ(map(12, 0), 19);
    EXPECT_EQ(map(13, 2), 17);
    EXPECT_EQ(map(13, 3), 16);
    EXPECT_EQ(map(5, 1), 15);
    EXPECT_EQ(map(17, 27), 0);
    EXPECT_EQ(map(59, 6), 1);
    for (int y = 2; y <= 18; ++y)
        EXPECT_EQ(map(13, y), 19 - y) << "row " << y;
    // Thirty rows were consumed, one item each: 190 + 30 = 220.
    EXPECT_EQ(state->levelReadPosition, 220);
}

TEST(WorldMap, BorderIsClosedAndTheLevelHasItsCounts)
{
    auto state = loadedMap();
    const auto& map = state->WorldMap;
    int open = 0;
    int ice = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 30; ++y) {
            EXPECT_GE(map(x, y), 0);
            // The comparison adds 1 or 0, so both totals cover all 1800 cells, border included.
            open += map(x, y) == 0;
            ice += map(x, y) == bf::GameState::ICE_BLOCK;
            if (x == 0 || x == 59 || y == 0 || y == 29) {
                EXPECT_NE(map(x, y), 0) << x << "," << y;
                EXPECT_NE(map(x, y), bf::GameState::ICE_BLOCK) << x << "," << y;
            }
        }
    EXPECT_EQ(open, 1359);
    EXPECT_EQ(ice, 19);
    EXPECT_EQ(map(16, 26), 0);
    EXPECT_EQ(map(18, 21), 0);
    EXPECT_EQ(map(56, 26), 0);
}

// Starting one item early makes the unused empty text row 0: every cell of it fails and stays 0,
// and the loop goes on with the rest, one row lower.
TEST(WorldMap, ShortRowLeavesItsCellsAtZeroUnderTheTrap)
{
    auto state = std::make_unique<bf::GameState>();
    state->errorTrapInstalled = 1;
    // A non-zero value put here beforehand shows that the load still reaches and overwrites the
    // last cell after row 0 has failed.
    state->WorldMap(59, 29) = 7;
    state->levelReadPosition = COLOUR_TEXT_ITEM;
    bf::loadWorldMap(*state);
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(state->WorldMap(x, 0), 0);
    EXPECT_EQ(state->WorldMap(12, 1), 19);
    EXPECT_EQ(state->WorldMap(13, 3), 17);
    EXPECT_EQ(state->WorldMap(59, 29), 6);
}

TEST(WorldMap, ReadPastTheEnd)
{
    auto state = std::make_unique<bf::GameState>();
    state->levelReadPosition = FIRST_MAP_ROW_ITEM + 1;
    EXPECT_THROW(bf::loadWorldMap(*state), bf::RunError);
    // Rows move up by one, so this cell holds what is normally at (12, 1); rows stored before the
    // throw remain.
    EXPECT_EQ(state->WorldMap(12, 0), 0);
    EXPECT_EQ(state->WorldMap(5, 0), 15);

    // A new state keeps cells filled by the throwing load from satisfying the checks below.
    state = std::make_unique<bf::GameState>();
    state->errorTrapInstalled = 1;
    state->levelReadPosition = FIRST_MAP_ROW_ITEM + 1;
    bf::loadWorldMap(*state);
    EXPECT_EQ(state->WorldMap(5, 0), 15);
    EXPECT_EQ(state->WorldMap(0, 28), 6);
    // Row 29 would need item 191 + 29 = 220, one past the last map row at 219.
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(state->WorldMap(x, 29), 0);
}

TEST(WorldMap, WithoutTheTrapAShortRowEndsTheLoad)
{
    auto state = std::make_unique<bf::GameState>();
    state->levelReadPosition = COLOUR_TEXT_ITEM;
    EXPECT_THROW(bf::loadWorldMap(*state), bf::RunError);
}

}  // namespace
