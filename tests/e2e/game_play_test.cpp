// Whole-game runs: the real start-up and frame loop on the headless host.
#include "support/game_fixture.h"

#include "game/status_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bf::test {
namespace {

TEST(GamePlay, HoldingUpWalksNorthUntilTheBodyMeetsTheWall)
{
    Game game;
    game.clearTheField();
    game.press(key::up);
    ASSERT_TRUE(game.run(300));
    // The first wall north of the start in column 17 is in row 22, so the body stops at 23.15.
    EXPECT_GE(game.s().playerY, 23.15f - 1e-4f);
    EXPECT_NEAR(game.s().playerY, 23.15f, 0.02f);
    EXPECT_NEAR(game.s().playerX, 17.5f, 1e-3f);

    // Strafing right along the wall keeps the body against it until the wall in column 19.
    game.keys({key::alt, key::right});
    ASSERT_TRUE(game.run(300));
    EXPECT_NEAR(game.s().playerY, 23.15f, 0.02f);
    EXPECT_NEAR(game.s().playerX, 18.85f, 0.02f);
    EXPECT_LE(game.s().playerX, 18.85f + 1e-4f);
}

TEST(GamePlay, TheFirstFrameShowsTheStatusLineAndTheFrameCounter)
{
    Game game;
    ASSERT_TRUE(game.run());
    const Console& console = game.machine.console();
    const std::string row = console.rowText(1);
    EXPECT_EQ(row.substr(0, 7), "  1 fps");
    EXPECT_EQ(row.substr(9, 30), " plasma gun  35 ammo   0 kills");

    game.press(key::two);
    ASSERT_TRUE(game.run());
    EXPECT_EQ(console.rowText(1).substr(9, 30), "machine gun 300 ammo   0 kills");
}

TEST(GamePlay, TheHealthBarIsBlueAndWhiteInCheatMode)
{
    Game game;
    game.clearTheField();
    ASSERT_TRUE(game.run());
    EXPECT_EQ(game.pixel(10, 196), 1);
    EXPECT_EQ(game.pixel(319, 199), 1);
    game.press(key::j);
    ASSERT_TRUE(game.run());
    game.release(key::j);
    EXPECT_EQ(game.s().cheat, 1);
    EXPECT_EQ(game.pixel(10, 196), 15);
}

TEST(GamePlay, EscEndsTheGameWithYouDieOverTheLastPicture)
{
    Game game;
    ASSERT_TRUE(game.run(2));
    game.press(key::esc);
    EXPECT_FALSE(game.run());
    EXPECT_EQ(game.machine.console().rowText(2).substr(0, 8), "You die ");
    EXPECT_EQ(game.machine.console().rowText(1).substr(0, 7), "  1 fps");
    EXPECT_EQ(game.s().handlerInstalled, 0);
}

TEST(GamePlay, APlasmaShotInTheFirstFrame)
{
    Game game;
    game.press(key::ctrl);
    ASSERT_TRUE(game.run());
    EXPECT_EQ(game.s().ammo[0], 34);
    EXPECT_FLOAT_EQ(game.s().cooldown, 18.0f);
    EXPECT_EQ(game.s().PlayerShot[0].active, 1);
    EXPECT_EQ(game.machine.tonesRequested(), 1);
    // The reloading crosshair: a white bar across, a black one upright where they cross.
    EXPECT_EQ(game.pixel(155, 100), 15);
    EXPECT_EQ(game.pixel(166, 100), 15);
    EXPECT_EQ(game.pixel(160, 97), 0);
    EXPECT_EQ(game.pixel(161, 103), 0);
}

TEST(GamePlay, SpaceAtTheTitleSilencesTheShots)
{
    Game game(36000.0, {0x39, 0xB9});
    game.press(key::ctrl);
    ASSERT_TRUE(game.run());
    EXPECT_EQ(game.s().ammo[0], 34);
    EXPECT_EQ(game.machine.tonesRequested(), 0);
}

TEST(GamePlay, TheMachineGunUsesItsSlotsInTurn)
{
    Game game;
    game.clearTheField();
    game.keys({key::two, key::ctrl});
    int used = 0;
    int16_t lastSlot = -1;
    for (int frame = 0; frame < 200; ++frame) {
        const int16_t before = game.s().nextShot;
        ASSERT_TRUE(game.run());
        if (game.s().nextShot != before) {
            EXPECT_EQ(game.s().nextShot, (before + 1) % 10);
            EXPECT_EQ(game.s().PlayerShot[before].life > 0.0f, true);
            lastSlot = before;
            ++used;
        }
    }
    EXPECT_GE(used, 12);  // all ten slots and then some as they free up
    EXPECT_EQ(game.s().ammo[1], 300 - used);
    EXPECT_GE(lastSlot, 0);
}

TEST(GamePlay, AnEnemyIsWoundedAndKilledAndLeavesItsStain)
{
    Game game;
    game.clearTheField(3);
    game.s().cheat = 1;  // its fireballs must not end the game first
    // Enemy 3 two cells ahead of the player, who faces north.
    game.s().Enemy[3].x = 17.5f;
    game.s().Enemy[3].y = 25.5f;
    game.press(key::ctrl);
    bool wounded = false;
    game.onFrame = [&](int) { wounded = wounded || (game.s().Enemy[3].health > 0 && game.s().Enemy[3].health < 100); };
    game.run(2000);
    ASSERT_LT(game.s().Enemy[3].health, 1);
    EXPECT_TRUE(wounded);
    const EnemyRecord& dead = game.s().Enemy[3];
    EXPECT_EQ(game.s().FloorMap(int(std::floor(dead.x)), int(std::floor(dead.y))), 4);
    // The twentieth kill ends the game, won.
    EXPECT_FALSE(game.running());
    EXPECT_EQ(game.s().kills, 20);
    EXPECT_EQ(game.machine.console().rowText(2).substr(0, 30), "President Borvik, you made it!");
}

TEST(GamePlay, AnIceBlockIsShotOutOfTheWall)
{
    Game game;
    game.clearTheField();
    // Facing west along row 21 towards the ice block in column 13.
    game.s().playerX = 15.5f;
    game.s().playerY = 21.5f;
    game.s().playerAngle = 740.0f;
    ASSERT_EQ(game.s().WorldMap(13, 21), GameState::ICE_BLOCK);
    game.press(key::ctrl);
    game.run();
    game.release(key::ctrl);
    game.run(40);
    EXPECT_EQ(game.s().WorldMap(13, 21), 0);
    EXPECT_EQ(game.s().TextureBank(4, 15, 40), 0);
    EXPECT_EQ(game.s().FloorMap(13, 21), 15);
    EXPECT_EQ(game.s().WorldMap(13, 20), GameState::ICE_BLOCK);
}

TEST(GamePlay, FireballsWearTheHealthDownUntilTheGameIsLost)
{
    Game game;
    // Every enemy a few cells west of the player in the open hall.
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        const int row = e / 5;
        game.s().Enemy[e].x = 8.5f + float(e % 5);
        game.s().Enemy[e].y = 25.5f + float(row);
    }
    int16_t lowest = 100;
    game.onFrame = [&](int) { lowest = std::min(lowest, game.s().health); };
    ASSERT_FALSE(game.run(5000));
    EXPECT_LT(lowest, 100);
    EXPECT_LE(game.s().health, 0);
    EXPECT_EQ(game.machine.console().rowText(2).substr(0, 8), "You die ");
}

TEST(GamePlay, TheGameIsWonWhenTheLastEnemyDies)
{
    Game game;
    for (int e = 0; e < GameState::ENEMY_COUNT; ++e)
        game.s().Enemy[e].health = 0;
    EXPECT_FALSE(game.run());
    EXPECT_TRUE(gameWon(game.s()));
    EXPECT_EQ(game.machine.console().rowText(2).substr(0, 30), "President Borvik, you made it!");
}

// Pixels of the view (rows 8 to 191, the crosshair left out) that differ between two games.
int viewDifference(const Game& a, const Game& b)
{
    int differ = 0;
    for (int y = 8; y < 192; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool crosshair = y >= 96 && y <= 104 && x >= 154 && x <= 167;
            if (!crosshair && a.pixel(x, y) != b.pixel(x, y))
                ++differ;
        }
    return differ;
}

// The robot (never shown on the live map) placed at (x, y) in one game and parked out of sight in
// the far corner in the other, where it keeps the game going.
int robotDifference(float x, float y, float playerAngle)
{
    Game with, without;
    for (Game* game : {&with, &without}) {
        game->clearTheField(GameState::ROBOT);
        game->s().Enemy[GameState::ROBOT].x = x;
        game->s().Enemy[GameState::ROBOT].y = y;
        game->s().playerAngle = playerAngle;
    }
    without.s().Enemy[GameState::ROBOT].x = 57.5f;
    without.s().Enemy[GameState::ROBOT].y = 1.5f;
    with.run();
    without.run();
    return viewDifference(with, without);
}

TEST(GamePlay, FiguresShowInFrontOfWallsAndHideBehindThem)
{
    // Three cells north of the start the robot is in plain view; in row 21, behind the wall of
    // row 22, it is not.
    EXPECT_GT(robotDifference(17.5f, 24.5f, 1190.0f), 500);
    EXPECT_EQ(robotDifference(17.5f, 21.5f, 1190.0f), 0);

    // Health pack 1 lies behind that wall too; pack 0 is in view when the player faces it.
    auto packDifference = [](int pack, float playerAngle) {
        Game with, without;
        for (Game* game : {&with, &without}) {
            game->clearTheField();
            game->s().playerAngle = playerAngle;
        }
        without.s().HealthPack[pack].present = 0;
        with.run();
        without.run();
        return viewDifference(with, without);
    };
    EXPECT_EQ(packDifference(1, 1190.0f), 0);
    EXPECT_GT(packDifference(0, 965.0f), 50);
}

TEST(GamePlay, ShotsAndFireballsAreDrawnWhereTheyFly)
{
    Game fired, quiet;
    for (Game* game : {&fired, &quiet})
        game->clearTheField();
    fired.press(key::ctrl);
    fired.run(5);
    quiet.run(5);
    ASSERT_EQ(fired.s().PlayerShot[0].active, 1);
    EXPECT_GT(viewDifference(fired, quiet), 20);

    // The robot's fireball in flight towards the player shows in its own colour at eye height.
    Game game;
    game.clearTheField(GameState::ROBOT);
    game.s().Enemy[GameState::ROBOT].x = 17.5f;
    game.s().Enemy[GameState::ROBOT].y = 24.5f;
    game.run(3);
    const FireballRecord& ball = game.s().Fireball[GameState::ROBOT];
    ASSERT_EQ(ball.active, 1);
    ASSERT_LT(ball.screenX, 320);
    ASSERT_GE(ball.radius, 4);
    // Above the crosshair, which is drawn over everything.
    EXPECT_EQ(game.pixel(ball.screenX, 100 - ball.radius / 2), 5);
}

}  // namespace
}  // namespace bf::test
