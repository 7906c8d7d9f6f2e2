// An enemy knocked towards the border far faster than one cell a frame, through the real frame
// loop at the slowest frame time: the probe takes the cells beyond the border for walls, so the
// enemy stops inside the map, in a free cell, and moves on once the push has died down.
#include "support/game_fixture.h"
#include "support/invariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bf::test {
namespace {

TEST(EnemyFaults, KnockedPastTheBorderItStaysInsideAndTheGameGoesOn)
{
    struct Case {
        const char* name;
        float x, y, vx, vy;
    };
    // Sixty cells a second is six cells a frame: a plasma hit's ten and more than five more.
    const Case cases[] = {
        {"left", 1.2f, 1.5f, -60.0f, 0.0f},
        {"right", 58.8f, 1.5f, 60.0f, 0.0f},
        {"top", 10.5f, 1.2f, 0.0f, -60.0f},
        {"bottom", 10.5f, 28.8f, 0.0f, 60.0f},
        {"top left corner", 1.2f, 1.2f, -60.0f, -60.0f},
        {"bottom right corner", 58.8f, 28.8f, 60.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames half a second apart: frameTime stands at its clamp of a tenth.
        Game game(36000.0, {0x1C, 0x9C}, 0.5);
        game.clearTheField(3);
        ASSERT_TRUE(game.run(20));
        ASSERT_EQ(game.s().frameTime, 0.1f);

        EnemyRecord& enemy = game.s().Enemy[3];
        enemy.x = c.x;
        enemy.y = c.y;
        enemy.vx = c.vx;
        enemy.vy = c.vy;
        float lastX = enemy.x;
        float lastY = enemy.y;
        bool movedOnLater = false;
        for (int frame = 1; frame <= 60; ++frame) {
            markViewUndrawn(game.s());
            ASSERT_TRUE(game.run()) << "frame " << frame;
            ASSERT_EQ(brokenInvariant(game.s()), "") << "frame " << frame;
            ASSERT_EQ(game.s().WorldMap(int(std::floor(enemy.x)), int(std::floor(enemy.y))), 0) << "frame " << frame;
            movedOnLater = frame > 30 && (movedOnLater || enemy.x != lastX || enemy.y != lastY);
            lastX = enemy.x;
            lastY = enemy.y;
        }
        EXPECT_GT(enemy.health, 0);
        EXPECT_TRUE(movedOnLater);
    }
}

}  // namespace
}  // namespace bf::test
