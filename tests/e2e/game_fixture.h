// The real start-up and frame loop on the headless platform, driven from a test.
#pragma once

#include "game/frame_loop.h"
#include "core/game_state.h"
#include "game/start_up.h"
#include "host/headless_host.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bf::test {

// Scan codes of the game's keys; release is code + 0x80.
namespace key {
inline constexpr uint8_t esc = 0x01, one = 0x02, two = 0x03, ctrl = 0x1D, j = 0x24, alt = 0x38, up = 0x48,
                         left = 0x4B, right = 0x4D, down = 0x50;
inline constexpr uint8_t release = 0x80;
} // namespace key

struct Game {
    HeadlessPlatform platform;
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    bool running = true;
    int frames = 0;

    explicit Game(double clock = 36000.0, std::vector<uint8_t> titleKey = {0x1C, 0x9C}) : platform(clock)
    {
        platform.setTitleKeyBytes(std::move(titleKey));
        startUp(*state, platform);
    }

    GameState& s() { return *state; }

    void keys(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t byte : bytes)
            platform.keyboardByte(byte);
    }
    void press(uint8_t code) { platform.keyboardByte(code); }
    void release(uint8_t code) { platform.keyboardByte(uint8_t(code | key::release)); }

    // Runs up to n frames while the game goes on; returns whether it still does.
    bool run(int n = 1)
    {
        for (int i = 0; i < n && running; ++i) {
            running = runFrame(*state, platform);
            ++frames;
        }
        return running;
    }

    void end() { endSequence(*state, platform); }

    // Leaves one live enemy (index keep) far away in the top right corner, the others dead, so
    // that nothing but the test's own keys moves the player.
    void clearTheField(int keep = 0)
    {
        for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
            state->Enemy[e].health = e == keep ? 100 : 0;
            state->Fireball[e].life = 0;
            state->Fireball[e].active = 0;
        }
        state->Enemy[keep].x = 57.5f;
        state->Enemy[keep].y = 1.5f;
    }

    // Colour index of screen pixel (x, y).
    int pixel(int x, int y) const { return platform.videoMemory()[std::size_t(y * 320 + x)]; }
};

} // namespace bf::test
