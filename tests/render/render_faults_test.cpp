// Faults of the view's arithmetic, through the real frame loop: the straddling pair of columns
// whose floor rows look far outside the map, and an object 64 cells away whose depth does not fit
// the draw list's 16-bit key. Each skips just its statement, and the frame and the game go on.
#include "support/game_fixture.h"
#include "support/invariants.h"

#include <gtest/gtest.h>

namespace bf::test {
namespace {

// Puts the player at rest at (x, y) with the view along viewAngle for the next frame.
void standAt(Game& game, float x, float y, int viewAngle)
{
    GameState& s = game.s();
    s.playerX = x;
    s.playerY = y;
    s.playerAngle = static_cast<float>((viewAngle + 1800 - 160) % 1800);
    s.velocityX = s.velocityY = s.turnRate = 0.0f;
}

TEST(RenderFaults, TheStraddlingPairSkipsOnlyItsFarFloorRows)
{
    // Near the top wall, looking along angle 339: screen columns 276 and 277 look along angles
    // 449 and 450, on both sides of the x-faces' direction. The odd column measures the even
    // one's face along its own ray: a huge negative depth, no wall, and floor points of the rows
    // next to the horizon far outside the map.
    constexpr int WORD_COLUMN = 138;
    Game game;
    game.clearTheField();
    ASSERT_TRUE(game.run(3));
    standAt(game, 4.99339485f, 1.15514576f, 339);
    GameState& s = game.s();
    markViewUndrawn(s);
    ASSERT_TRUE(game.run());
    ASSERT_EQ(s.viewAngle, 339);
    ASSERT_LT(s.DepthBuffer[2 * WORD_COLUMN + 1], -1000.0f);

    // The skipped rows keep what the last frame left there; they lie around the horizon, floor
    // and ceiling rows together. Every other row of the pair, and every row of its neighbours,
    // is drawn.
    int kept = 0;
    for (int row = 8; row <= 191; ++row) {
        if (s.frameWord(WORD_COLUMN, row) != UNDRAWN_VIEW_WORD)
            continue;
        ++kept;
        EXPECT_NEAR(row, 99.5, 10.0) << "row " << row;
        EXPECT_EQ(s.frameWord(WORD_COLUMN, 199 - row), UNDRAWN_VIEW_WORD) << "row " << 199 - row;
    }
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 20);
    for (int neighbour : {WORD_COLUMN - 1, WORD_COLUMN + 1})
        for (int row = 8; row <= 191; ++row)
            EXPECT_NE(s.frameWord(neighbour, row), UNDRAWN_VIEW_WORD) << "column " << neighbour << ", row " << row;
    EXPECT_EQ(brokenInvariant(s), "");
    // The rest of the frame ran: the screen shows the frame counter, and the game goes on.
    EXPECT_EQ(game.machine.console().rowText(1).substr(4, 3), "fps");
    EXPECT_TRUE(game.run(10));
}

TEST(RenderFaults, AnObjectSixtyFourCellsAwaySortsAsTheFarthest)
{
    // The player and an enemy in opposite corners of the open area, each as close to the walls
    // as a body comes: 64.004 cells apart, 64.014 with the enemies' 0.01, whose key of 32775
    // would not fit 16 bits.
    Game game;
    game.clearTheField(5);
    ASSERT_TRUE(game.run(3));
    standAt(game, 1.15f, 1.15f, 0);
    GameState& s = game.s();
    s.Enemy[5].x = 58.85f;
    s.Enemy[5].y = 28.85f;
    s.Enemy[5].vx = s.Enemy[5].vy = 0.0f;
    markViewUndrawn(s);
    ASSERT_TRUE(game.run());
    ASSERT_GE(s.DrawList.depth[5], 64.0f);
    EXPECT_EQ(s.DrawList.key[5], 32767);
    EXPECT_EQ(s.DrawList.order[0], 5);
    // The sort went on over all 53 objects, farthest first, and the frame finished.
    for (int k = 1; k <= GameState::DRAW_LAST; ++k)
        EXPECT_GE(s.DrawList.key[s.DrawList.order[k - 1]], s.DrawList.key[s.DrawList.order[k]]) << "position " << k;
    EXPECT_EQ(brokenInvariant(s), "");
    EXPECT_TRUE(game.run(10));
}

}  // namespace
}  // namespace bf::test
