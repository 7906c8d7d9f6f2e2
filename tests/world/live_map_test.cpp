// The live map's marks: the player's blinking, the living enemies', cleared every frame.
#include "world/live_map.h"

#include "core/game_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// The markers on a state with the player at (17.5, 27.5) and every enemy elsewhere and alive.
class MapMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        state->errorTrapInstalled = 1;
        state->playerX = state->viewX = 17.5f;
        state->playerY = state->viewY = 27.5f;
        for (int i = 0; i < 20; ++i) {
            state->Enemy[i].health = 100;
            state->Enemy[i].x = 20.5f + static_cast<float>(i);
            state->Enemy[i].y = 2.25f;
        }
    }

    // One frame's marking: clear, then, on even counts, each enemy in turn.
    void frame()
    {
        // Clearing works from viewX and viewY, which still hold the player's position of the last
        // frame. They move on only at the end of the frame, so the mark in the old cell is found
        // after the player walks.
        bf::clearMapMarks(*state);
        if (state->framesCounted % 2 == 0)
            for (int i = 0; i < 20; ++i)
                bf::setMapMarks(*state, i);
        ++state->framesCounted;
        state->viewX = state->playerX;
        state->viewY = state->playerY;
    }

    int16_t texel(int x, int y) { return state->TextureBank(4, x + 2, y + 19); }

    std::unique_ptr<bf::GameState> state = std::make_unique<bf::GameState>();
};

TEST_F(MapMarks, PlayerMarkerBlinks)
{
    frame();
    EXPECT_EQ(texel(17, 27), 1);
    state->playerX = 18.9f;
    frame();
    // This frame has an odd count, so it only clears: the old cell is emptied and the new one
    // waits for the next even count.
    EXPECT_EQ(texel(17, 27), 0);
    EXPECT_EQ(texel(18, 27), 0);
    frame();
    EXPECT_EQ(texel(18, 27), 1);
    EXPECT_EQ(texel(17, 27), 0);
}

TEST_F(MapMarks, LivingEnemiesShowButNeverTheRobotOrTheDead)
{
    state->Enemy[3].health = 0;
    frame();
    // Enemy 8 is alive at 100 health yet expected unmarked, like the dead enemy 3.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(texel(20 + i, 2), i == 3 || i == 8 ? 0 : 4) << "enemy " << i;
    frame();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(texel(20 + i, 2), 0) << "enemy " << i;
}

TEST_F(MapMarks, OnlyTheLastEnemyInThePlayersCellShows)
{
    // Enemies are marked in index order. The 4 of enemy 19, the last call, survives, but with
    // enemy 5 alone in the cell the later calls leave the player's 1 there.
    state->Enemy[5].x = state->Enemy[19].x = 17.1f;
    state->Enemy[5].y = state->Enemy[19].y = 27.9f;
    frame();
    EXPECT_EQ(texel(17, 27), 4);
    state->Enemy[19].x = 30.5f;
    frame();
    frame();
    EXPECT_EQ(texel(17, 27), 1);
}

TEST_F(MapMarks, ClearingUsesTheViewAndSurvivesABadPosition)
{
    state->TextureBank(4, 2 + 17, 19 + 27) = 1;
    state->TextureBank(4, 2 + 30, 19 + 10) = 4;
    state->viewX = 30.5f;
    state->viewY = 10.5f;
    // The bad x of enemy 0 must not stop the clearing: enemy 1 now stands in column 20, and its
    // mark has to go as well.
    state->Enemy[0].x = std::numeric_limits<float>::quiet_NaN();
    state->Enemy[1].x = 20.5f;
    state->TextureBank(4, 2 + 20, 19 + 2) = 4;
    bf::clearMapMarks(*state);
    EXPECT_EQ(texel(30, 10), 0);
    EXPECT_EQ(texel(17, 27), 1);
    EXPECT_EQ(texel(20, 2), 0);
}

}  // namespace
