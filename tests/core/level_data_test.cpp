/*
 * Checks the built-in level data and the readers that walk through it. The data is one flat list
 * of numbers and texts, and the readers share levelReadPosition in the game state, so each call
 * goes on where the last one stopped. They must be called in the order of the sections, and
 * restoreLevelData goes back to the start.
 */
#include "core/level_data.h"

#include "core/game_state.h"
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using bf::LevelItem;

// Item 154 is the marker -1, items 155 to 182 the 28 routine bytes, 183 to 188 the colours, 189 a
// text, and 190 to 219 the thirty map rows of 60 cells.
TEST(LevelData, SectionsFollowEachOtherInReadingOrder)
{
    const auto items = bf::levelData();
    ASSERT_EQ(items.size(), 220u);
    for (int i = 0; i < 154; ++i) {
        ASSERT_EQ(items[i].kind, LevelItem::Kind::number);
        EXPECT_GE(items[i].number, 0);
        EXPECT_LE(items[i].number, 255);
    }
    EXPECT_EQ(items[154].number, -1);
    EXPECT_EQ(items[155].number, 85);
    EXPECT_EQ(items[182].number, 203);
    for (std::size_t i = 190; i < 220; ++i) {
        ASSERT_EQ(items[i].kind, LevelItem::Kind::text);
        EXPECT_EQ(items[i].text.size(), 60u);
    }
}

// The readers in start-up order: handler bytes up to the marker, 28 routine bytes, six colours,
// the unused text, then the map rows.
TEST(LevelData, ReadersShareOnePosition)
{
    // Starting at 17 shows that restoreLevelData really rewinds.
    auto state = std::make_unique<bf::GameState>();
    state->levelReadPosition = 17;
    bf::restoreLevelData(*state);
    EXPECT_EQ(bf::readLevelInteger(*state), 0xE9);

    bf::restoreLevelData(*state);
    int handlerBytes = 0;
    // The loop reads the marker too, so the next read is item 155.
    while (bf::readLevelInteger(*state) >= 0)
        ++handlerBytes;
    EXPECT_EQ(handlerBytes, 154);
    EXPECT_EQ(bf::readLevelReal(*state), 85.0f);
    for (int k = 2; k <= 28; ++k)
        bf::readLevelReal(*state);

    const int colours[] = {0, 6, 2, 1, 0, 4};
    for (int colour : colours)
        EXPECT_EQ(bf::readLevelInteger(*state), colour);
    EXPECT_EQ(bf::readLevelText(*state), "");
    const std::string_view row0 = bf::readLevelText(*state);
    EXPECT_EQ(row0.size(), 60u);
    EXPECT_EQ(row0.substr(0, 16), "666666667546C666");
    EXPECT_EQ(state->levelReadPosition, 191);
}

// Item 219 is the last, and reading it leaves the position past the end. A read of the wrong kind
// throws without moving on: the position stays at 0.
TEST(LevelData, ReadingPastTheEndOrTheWrongKindIsAnError)
{
    auto state = std::make_unique<bf::GameState>();
    state->levelReadPosition = 219;
    EXPECT_EQ(bf::readLevelText(*state).substr(0, 20), "6155555555555556AAA6");
    EXPECT_THROW(bf::readLevelText(*state), bf::RunError);
    EXPECT_THROW(bf::readLevelInteger(*state), bf::RunError);

    bf::restoreLevelData(*state);
    EXPECT_THROW(bf::readLevelText(*state), bf::RunError);
    EXPECT_EQ(state->levelReadPosition, 0);
    state->levelReadPosition = 189;
    EXPECT_THROW(bf::readLevelInteger(*state), bf::RunError);
    EXPECT_THROW(bf::readLevelReal(*state), bf::RunError);
}

}  // namespace
