// Faults of the level data, in a running game: the map loaded one item early, so that its first
// row is the unused empty text (shorter than 60 characters) and its last row is read past the end
// of the level data. Each failed statement is skipped and leaves its cell at 0, which opens the
// top and bottom border rows; the game goes on over that map, its bodies kept inside it.
#include "core/level_data.h"
#include "support/game_fixture.h"
#include "support/invariants.h"
#include "world/world_map.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace bf::test {
namespace {

constexpr int COLOUR_TEXT_ITEM = 189;
constexpr int FIRST_MAP_ROW_ITEM = 190;

TEST(MapFaults, ARowShortOfTextOrPastTheEndOpensTheBorderAndPlayGoesOnInsideTheMap)
{
    struct Case {
        const char* name;
        int firstItem;
        int openRow;    // all 0: its 60 cells' statements were skipped
        int shiftedBy;  // map row y holds the level's row y - shiftedBy
        float x, y;     // where the player stands, in a free cell next to the border the shift opens
        int viewAngle;  // and looks: towards it
        int edgeRow;    // the open border row the player walks into
    };
    const Case cases[] = {
        // One item early: row 0 is the empty text, and every row moves one down, so the level's
        // row 28 (open in its middle) becomes the bottom row.
        {"a row shorter than 60 characters", COLOUR_TEXT_ITEM, 0, 1, 17.5f, 28.5f, 450, 29},
        // One item late: every row moves one up and the last read finds no item; the level's row
        // 1 becomes the top row.
        {"a read past the end of the level data", FIRST_MAP_ROW_ITEM + 1, 29, -1, 17.5f, 1.5f, 1350, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        GameState& s = game.s();
        ASSERT_TRUE(game.run(2));
        // The map as start-up finds it, zero-filled, then loaded from the case's item on.
        s.WorldMap.fill(0);
        s.levelReadPosition = c.firstItem;
        loadWorldMap(s);
        // Loading a map drops the proof of the last one, so the view takes its checked walk.
        EXPECT_FALSE(s.viewProof.mapWalled);
        for (int x = 0; x < GameState::MAP_COLUMNS; ++x) {
            EXPECT_EQ(s.WorldMap(x, c.openRow), 0) << "column " << x;
            for (int y = 0; y < GameState::MAP_ROWS; ++y) {
                const int levelRow = y - c.shiftedBy;
                if (y != c.openRow && levelRow >= 0 && levelRow < GameState::MAP_ROWS) {
                    EXPECT_EQ(s.WorldMap(x, y), levelData()[FIRST_MAP_ROW_ITEM + levelRow].text[x] - 48)
                        << "cell " << x << ", " << y;
                }
            }
        }

        // Walk into the open border row and on against the map's edge with the machine gun
        // firing: the view looks out of the map, where every ray and floor row fails and is
        // skipped (which makes these frames slow), and the probes keep the bodies in it.
        s.playerX = c.x;
        s.playerY = c.y;
        s.playerAngle = static_cast<float>(c.viewAngle - 160);
        s.velocityX = s.velocityY = s.turnRate = 0.0f;
        for (uint8_t held : {key::two, key::up, key::ctrl})
            game.press(held);
        for (int frame = 1; frame <= 40; ++frame) {
            markViewUndrawn(s);
            ASSERT_TRUE(game.run()) << "frame " << frame;
            ASSERT_EQ(brokenInvariant(s), "") << "frame " << frame;
        }
        EXPECT_EQ(int(s.playerY), c.edgeRow);
        EXPECT_LT(s.ammo[1], 300);
    }
}

}  // namespace
}  // namespace bf::test
