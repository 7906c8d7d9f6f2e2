// A picture of a run: the level's map with the player's path, where each enemy fell, the health
// packs taken and where damage was taken, all coloured by time, and under it a strip of the
// player's health over time. It is gathered from the state after each frame, which it only reads,
// into room taken before the run.
#pragma once

#include "core/game_state.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bf {

class RouteTrace {
public:
    // Pixels a map cell takes each way, the picture's size and the strip's rows.
    static constexpr int CELL = 8;
    static constexpr int WIDTH = GameState::MAP_COLUMNS * CELL;
    static constexpr int MAP_HEIGHT = GameState::MAP_ROWS * CELL;
    static constexpr int GAP = 4;
    static constexpr int STRIP_HEIGHT = 50;  // two health points a row, 0 to 100
    static constexpr int HEIGHT = MAP_HEIGHT + GAP + STRIP_HEIGHT;

    // The colours of the picture's own palette (routePalette).
    enum Colour : uint8_t {
        background,
        floor,
        wall,
        iceBlock,
        iceShotOut,
        damage,
        fell,
        packTakenByPlayer,
        packTakenByEnemy,
        packLeft,
        stripBackground,
        stripLine,
        firstTime,  // firstTime to lastTime: the start of the run to its end
        lastTime = firstTime + 127,
    };

    // The samples kept; past them every other one is let go and the step between two doubles,
    // so a run of any length fits.
    static constexpr int MOST_SAMPLES = 1 << 16;

    RouteTrace();

    // The state after frame `frame`.
    void afterFrame(int frame, const GameState& state);

    // WIDTH x HEIGHT colour indices, top row first, from what was seen and the state at the end.
    std::vector<uint8_t> picture(const GameState& state) const;

private:
    struct Sample {
        int frame = 0;
        float x = 0, y = 0;
        int16_t health = 0;    // the least since the sample before
        bool damaged = false;  // health fell since the sample before
    };
    struct Event {
        int frame = 0;
        float x = 0, y = 0;
        bool byPlayer = false;  // a pack: the player took it
        bool seen = false;
    };

    void keep(int frame, const GameState& state);
    // The samples, and the last frame's when it is not among them.
    std::vector<Sample> allSamples() const;
    uint8_t timeColour(int frame) const;

    std::vector<Sample> samples_;
    int step_ = 1;  // frames from one sample to the next
    int sinceSample_ = 0;
    int lastFrame_ = 0;
    float lastX_ = 0, lastY_ = 0;
    bool started_ = false;
    int16_t lastHealth_ = 0;
    int16_t leastHealth_ = 0;
    bool damaged_ = false;
    std::array<Event, GameState::ENEMY_COUNT> fell_{};
    std::array<Event, GameState::PACK_COUNT> packs_{};
    Grid<int16_t, GameState::MAP_COLUMNS, GameState::MAP_ROWS> startMap_;
};

// The 256 colours of the picture, three bytes each.
using RoutePalette = std::array<uint8_t, std::size_t{256} * 3>;
const RoutePalette& routePalette();

}  // namespace bf
