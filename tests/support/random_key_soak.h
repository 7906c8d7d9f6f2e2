// A long game of random keys with the cheat on, through the real start-up and frame loop: after
// every frame the invariants of support/invariants.h hold and the cheat stays on; a game won goes
// on as a new one. The e2e soak plays it in every build, the million-frame soak in the optimised
// one.
#pragma once

#include "support/game_fixture.h"
#include "support/invariants.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace bf::test {

// A small fixed generator, so the soak plays the same keys on every machine.
struct KeyDice {
    uint32_t state = 88172645u;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Plays `frames` frames from clock `clock`; returns the number of games it took.
inline int soakWithRandomKeys(int frames, double clock, uint32_t seed)
{
    // Every game key but Esc and J, which would end the game or switch the cheat off, and two
    // keys the game does not read. Grey keys come with their prefix now and then.
    constexpr std::array<uint8_t, 10> keys = {
        key::one, key::two, key::ctrl, key::alt, key::up, key::left, key::right, key::down, 0x1C, 0x39};
    KeyDice dice{seed};
    auto game = std::make_unique<Game>(clock);
    int games = 1;
    for (int frame = 1; frame <= frames; ++frame) {
        if (game->frames() == 0) {
            game->press(key::j);
        } else if (game->frames() == 1) {
            game->release(key::j);
        } else if (dice.next() % 4 == 0) {
            const uint32_t roll = dice.next();
            if (roll % 8 == 0)
                game->press(0xE0);
            const uint8_t code = keys[(roll >> 3) % keys.size()];
            game->machine.keyboardByte((roll >> 8) % 2 ? code : uint8_t(code | key::release));
        }
        markViewUndrawn(game->s());
        const bool running = game->run();

        GameState& s = game->s();
        const std::string broken = brokenInvariant(s);
        EXPECT_EQ(broken, "") << "frame " << frame << " (frame " << game->frames() << " of game " << games << ")";
        if (game->frames() > 1) {
            EXPECT_EQ(s.cheat, 1) << "frame " << frame;
        }
        if (!running) {
            // With the cheat on only winning ends a game; the soak goes on with a new one.
            EXPECT_EQ(s.kills, GameState::ENEMY_COUNT) << "frame " << frame;
            clock += 1234.5;
            game = std::make_unique<Game>(clock);
            ++games;
        }
        if (::testing::Test::HasFailure())
            break;
    }
    return games;
}

}  // namespace bf::test
