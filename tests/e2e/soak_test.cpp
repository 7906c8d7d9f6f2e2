// A long game of random keys with cheat mode on: no crash, no sanitizer report, and the game's
// invariants hold after every frame.
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace bf::test {
namespace {

constexpr int SOAK_FRAMES = 100000;

// A small fixed generator, so the soak plays the same keys on every machine.
struct KeyDice {
    uint32_t state = 2463534242u;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

bool insideMap(float x, float y)
{
    return x >= 0.0f && x < float(GameState::MAP_COLUMNS) && y >= 0.0f && y < float(GameState::MAP_ROWS);
}

TEST(Soak, AHundredThousandFramesOfRandomKeys)
{
    // Every game key but Esc and J, which would end the game or switch the cheat off.
    constexpr std::array<uint8_t, 10> keys = {
        key::one, key::two, key::ctrl, key::alt, key::up, key::left, key::right, key::down, 0x1C, 0x39};
    KeyDice dice;
    auto game = std::make_unique<Game>(45000.0);
    int games = 1;
    for (int frame = 0; frame < SOAK_FRAMES; ++frame) {
        if (game->frames() == 0) {
            game->press(key::j);
        } else if (game->frames() == 1) {
            game->release(key::j);
        } else if (dice.next() % 4 == 0) {
            const uint8_t code = keys[dice.next() % keys.size()];
            game->machine.keyboardByte(dice.next() % 2 ? code : uint8_t(code | key::release));
        }
        const bool running = game->run();

        GameState& s = game->s();
        ASSERT_TRUE(insideMap(s.playerX, s.playerY)) << "frame " << frame;
        ASSERT_EQ(s.WorldMap(int(std::floor(s.playerX)), int(std::floor(s.playerY))), 0) << "frame " << frame;
        int dead = 0;
        for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
            ASSERT_TRUE(insideMap(s.Enemy[e].x, s.Enemy[e].y)) << "enemy " << e << ", frame " << frame;
            dead += s.Enemy[e].health < 1;
        }
        ASSERT_EQ(s.kills, dead) << "frame " << frame;
        if (game->frames() > 1) {
            ASSERT_EQ(s.cheat, 1) << "frame " << frame;
        }

        if (!running) {
            // Only winning can end a game with the cheat on; a new game goes on with the soak.
            ASSERT_EQ(s.kills, GameState::ENEMY_COUNT) << "frame " << frame;
            game = std::make_unique<Game>(45000.0 + games++);
        }
    }
}

}  // namespace
}  // namespace bf::test
