// The real start-up and frame loop on the headless host, driven from a test: runGame runs the
// start-up, and each run(n) lets playFrames go on for n more frames.
#pragma once

#include "core/game_state.h"
#include "game/frame_loop.h"
#include "support/headless_machine.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bf::test {

// Scan codes of the game's keys; release is code + 0x80.
namespace key {
inline constexpr uint8_t esc = 0x01, one = 0x02, two = 0x03, ctrl = 0x1D, j = 0x24, alt = 0x38, up = 0x48, left = 0x4B,
                         right = 0x4D, down = 0x50;
inline constexpr uint8_t release = 0x80;
}  // namespace key

struct Game : FrameObserver {
    HeadlessMachine machine;
    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameProgress progress;
    // Called after every frame with its number, when set.
    std::function<void(int frame)> onFrame;

    explicit Game(double clock = 36000.0, std::vector<uint8_t> titleKey = {0x1C, 0x9C}, double dt = 1.0 / 70.0) :
        machine(clock, dt, std::move(titleKey))
    {
        progress = runGame(*state, machine, *this);
    }

    GameState& s() { return *state; }
    int frames() const { return progress.framesCompleted; }
    bool running() const { return !progress.ended; }

    void keys(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t byte : bytes)
            machine.keyboardByte(byte);
    }
    void press(uint8_t code) { machine.keyboardByte(code); }
    void release(uint8_t code) { machine.keyboardByte(uint8_t(code | key::release)); }

    // Runs up to n more frames while the game goes on (an ended game has run its end sequence);
    // returns whether it still goes on.
    bool run(int n = 1)
    {
        lastFrame_ = progress.framesCompleted + n;
        playFrames(*state, machine, *this, progress);
        return running();
    }

    bool beforeFrame(int frame) override { return frame <= lastFrame_; }
    void afterFrame(int frame) override
    {
        if (onFrame)
            onFrame(frame);
    }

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
    int pixel(int x, int y) const { return machine.videoMemory()[std::size_t(y) * 320 + std::size_t(x)]; }

private:
    // During runGame's start-up no frame runs: lastFrame_ starts at 0.
    int lastFrame_ = 0;
};

}  // namespace bf::test
