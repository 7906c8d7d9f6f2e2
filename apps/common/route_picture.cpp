/*
 * Records a game frame by frame and draws it as one picture of palette indices: the map with the
 * player's path and events, and under it a strip of health over time. Frames go in through
 * afterFrame, which notes events at once but thins the path to a bounded number of samples. The
 * picture is then drawn from those samples and the final game state, later layers covering earlier
 * ones. Time is shown by one run of palette entries, which the palette function fills to match.
 */
#include "route_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

namespace bf {

namespace {

// Palette entries given to time, both ends included.
constexpr int TIME_STEPS = RouteTrace::lastTime - RouteTrace::firstTime + 1;
// Health that fills the strip's whole height; values above it are cut to it.
constexpr int16_t MOST_HEALTH = 100;

struct Rgb {
    uint8_t red, green, blue;
};

// The time scale runs from violet through blue and green to yellow, bright enough to stand out on
// the floor from the first frame, and keeps clear of the red that marks damage.
constexpr Rgb TIME_SCALE[] = {{150, 90, 230}, {70, 130, 240}, {30, 190, 180}, {120, 220, 80}, {253, 231, 37}};

// A picture of one palette index per pixel, row by row from the top. Drawing goes through set,
// which drops pixels outside, so marks near an edge need no clipping of their own.
class Canvas {
public:
    Canvas() : pixels_(std::size_t{RouteTrace::WIDTH} * RouteTrace::HEIGHT, RouteTrace::background) { }

    void set(int x, int y, uint8_t colour)
    {
        if (x >= 0 && x < RouteTrace::WIDTH && y >= 0 && y < RouteTrace::HEIGHT)
            pixels_[static_cast<std::size_t>(y) * RouteTrace::WIDTH + static_cast<std::size_t>(x)] = colour;
    }

    void fill(int x, int y, int width, int height, uint8_t colour)
    {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                set(column, row, colour);
    }

    // Steps one pixel at a time, with error holding how far the steps so far stray from the true
    // line; both ends are drawn. From (0,0) to (3,1) error starts at 2, and the pixels are (0,0),
    // (1,0), (2,1) and (3,1).
    void line(int x0, int y0, int x1, int y1, uint8_t colour)
    {
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        for (int error = dx + dy;;) {
            set(x0, y0, colour);
            if (x0 == x1 && y0 == y1)
                return;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }

    // Gives the pixels away, so nothing may be drawn on the canvas afterwards.
    std::vector<uint8_t> take() { return std::move(pixels_); }

private:
    std::vector<uint8_t> pixels_;
};

// A position on the map as a pixel of the picture; false for one off the map (or not a number).
bool mapPixel(float x, float y, int& px, int& py)
{
    const double scaledX = double(x) * RouteTrace::CELL;
    const double scaledY = double(y) * RouteTrace::CELL;
    // Written as a negated range so that a NaN, which fails every comparison, is refused too. The
    // test comes before the casts because converting an out-of-range value to int is undefined.
    // The height is the map's alone, which keeps marks centred outside the strip.
    if (!(scaledX >= 0 && scaledX < RouteTrace::WIDTH && scaledY >= 0 && scaledY < RouteTrace::MAP_HEIGHT))
        return false;
    px = static_cast<int>(scaledX);
    py = static_cast<int>(scaledY);
    return true;
}

}  // namespace

// The room is taken once: keep halves the samples before they would exceed it, so the vector does
// not grow during play.
RouteTrace::RouteTrace() { samples_.reserve(MOST_SAMPLES); }

void RouteTrace::afterFrame(int frame, const GameState& state)
{
    // The first frame seen is the start: its map is what shot ice is later judged against, and its
    // health is the baseline, so it counts as neither a rise nor damage.
    if (!started_) {
        startMap_ = state.WorldMap;
        lastHealth_ = state.health;
        leastHealth_ = std::numeric_limits<int16_t>::max();
        started_ = true;
    }
    // Both comparisons need the previous frame's health, so they come before lastHealth_ is
    // overwritten.
    const bool rose = state.health > lastHealth_;
    damaged_ = damaged_ || state.health < lastHealth_;
    leastHealth_ = std::min(leastHealth_, state.health);
    lastHealth_ = state.health;
    lastFrame_ = frame;
    lastX_ = state.playerX;
    lastY_ = state.playerY;

    for (int e = 0; e < GameState::ENEMY_COUNT; ++e) {
        const EnemyRecord& enemy = state.Enemy[e];
        // Only the first frame at zero health or less is noted, with the enemy's place in that
        // frame; seen keeps later frames from moving the mark.
        if (!fell_[e].seen && enemy.health <= 0)
            fell_[e] = {frame, enemy.x, enemy.y, false, true};
    }
    // A pack is taken by the player when the player's health rises in the frame it goes.
    for (int p = 0; p < GameState::PACK_COUNT; ++p) {
        const HealthPackRecord& pack = state.HealthPack[p];
        if (!packs_[p].seen && pack.present == 0)
            packs_[p] = {frame, pack.x, pack.y, rose, true};
    }

    // The first frame is kept whatever the step, so the path begins where the player did.
    if (++sinceSample_ >= step_ || samples_.empty())
        keep(frame, state);
}

void RouteTrace::keep(int frame, const GameState& state)
{
    // When full, each pair of samples becomes one and the step doubles, so a game of any length
    // fits at an even spacing. At a step of 1, frames 1, 2, 3, 4 become 1 and 3, and the new
    // sample for frame 5 follows at the wider step.
    if (samples_.size() == MOST_SAMPLES) {
        for (std::size_t i = 0; i < MOST_SAMPLES / 2; ++i) {
            Sample kept = samples_[2 * i];
            const Sample& next = samples_[2 * i + 1];
            // The dropped sample's lowest health and damage pass to the kept one, so thinning
            // loses places on the path but no injury.
            kept.health = std::min(kept.health, next.health);
            kept.damaged = kept.damaged || next.damaged;
            // Writing in place is sound because index i never runs ahead of the pair at 2i still
            // to be read.
            samples_[i] = kept;
        }
        samples_.resize(MOST_SAMPLES / 2);
        step_ *= 2;
    }
    samples_.push_back({frame, state.playerX, state.playerY, leastHealth_, damaged_});
    sinceSample_ = 0;
    // The highest value makes the next frame's health the minimum of the new stretch.
    leastHealth_ = std::numeric_limits<int16_t>::max();
    damaged_ = false;
}

std::vector<RouteTrace::Sample> RouteTrace::allSamples() const
{
    std::vector<Sample> all = samples_;
    // Frames since the last kept sample are added as one more, so the path and strip reach the
    // final frame; the trace itself is left unchanged.
    if (!all.empty() && all.back().frame != lastFrame_)
        all.push_back({lastFrame_, lastX_, lastY_, leastHealth_, damaged_});
    return all;
}

uint8_t RouteTrace::timeColour(int frame) const
{
    // With one frame or none there is no span to divide by.
    if (lastFrame_ <= 1)
        return firstTime;
    // Frame 1 maps to the first time entry and the last frame to the last; with 101 frames, frame
    // 51 falls halfway. The product is 64-bit so long games do not overflow it, and the clamp
    // holds frames outside that range to the ends.
    const int64_t step = (int64_t{frame} - 1) * (TIME_STEPS - 1) / (lastFrame_ - 1);
    return static_cast<uint8_t>(firstTime + std::clamp<int64_t>(step, 0, TIME_STEPS - 1));
}

std::vector<uint8_t> RouteTrace::picture(const GameState& state) const
{
    Canvas canvas;
    const std::vector<Sample> samples = allSamples();

    // The map as it stands at the end; an ice block that stood at the start and is gone was shot.
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y) {
            const int16_t cell = state.WorldMap(x, y);
            // With no frame recorded there is no starting map, so the cell is compared with itself
            // and no ice counts as shot.
            const int16_t atStart = started_ ? startMap_(x, y) : cell;
            const uint8_t colour = cell == GameState::ICE_BLOCK ? iceBlock
                : atStart == GameState::ICE_BLOCK               ? iceShotOut
                : cell != 0                                     ? wall
                                                                : floor;
            canvas.fill(x * CELL, y * CELL, CELL, CELL, colour);
        }

    // The path, a line from each sample to the next in the colour of its time.
    int lastX = 0, lastY = 0;
    // A sample off the map breaks the line; the next one on it starts afresh as a single pixel
    // instead of being joined across the gap.
    bool lastOnMap = false;
    for (const Sample& sample : samples) {
        int x = 0, y = 0;
        const bool onMap = mapPixel(sample.x, sample.y, x, y);
        if (onMap && lastOnMap)
            canvas.line(lastX, lastY, x, y, timeColour(sample.frame));
        else if (onMap)
            canvas.set(x, y, timeColour(sample.frame));
        lastX = x;
        lastY = y;
        lastOnMap = onMap;
    }
    // A second pass, so that later stretches of the path cannot cover the damage marks.
    for (const Sample& sample : samples) {
        int x = 0, y = 0;
        if (sample.damaged && mapPixel(sample.x, sample.y, x, y))
            canvas.fill(x - 1, y - 1, 3, 3, damage);
    }

    // Packs: a cross where one was taken, its middle the time; a ring where one is left.
    for (int p = 0; p < GameState::PACK_COUNT; ++p) {
        const Event& taken = packs_[p];
        const HealthPackRecord& pack = state.HealthPack[p];
        int x = 0, y = 0;
        if (taken.seen && mapPixel(taken.x, taken.y, x, y)) {
            const uint8_t colour = taken.byPlayer ? packTakenByPlayer : packTakenByEnemy;
            canvas.fill(x - 4, y - 1, 9, 3, colour);
            canvas.fill(x - 1, y - 4, 3, 9, colour);
            canvas.set(x, y, timeColour(taken.frame));
        } else if (pack.present != 0 && mapPixel(pack.x, pack.y, x, y)) {
            // A filled square with a smaller one of floor over it leaves a ring one pixel wide,
            // hiding any path inside.
            canvas.fill(x - 3, y - 3, 7, 7, packLeft);
            canvas.fill(x - 2, y - 2, 5, 5, floor);
        }
    }

    // Each enemy that fell: a white X, its middle the time.
    for (const Event& enemy : fell_) {
        int x = 0, y = 0;
        if (!enemy.seen || !mapPixel(enemy.x, enemy.y, x, y))
            continue;
        for (int d = -4; d <= 4; ++d) {
            canvas.set(x + d, y + d, fell);
            canvas.set(x + d, y - d, fell);
        }
        canvas.fill(x - 1, y - 1, 3, 3, timeColour(enemy.frame));
    }

    // The health strip: each column the least health of its stretch of frames, in the colour of
    // its time, topped with red where damage was taken.
    constexpr int STRIP_TOP = MAP_HEIGHT + GAP;
    canvas.fill(0, STRIP_TOP, WIDTH, STRIP_HEIGHT, stripBackground);
    canvas.fill(0, STRIP_TOP + STRIP_HEIGHT / 2, WIDTH, 1, stripLine);
    // Samples are in frame order and next only moves forward, so each is counted in one column.
    std::size_t next = 0;
    int16_t health = samples.empty() ? 0 : samples.front().health;
    for (int column = 0; column < WIDTH && !samples.empty(); ++column) {
        // A column runs from firstFrame up to but not including endFrame, which is the next
        // column's first. With twice as many frames as columns, column 0 takes frames 1 and 2; the
        // last column ends just past lastFrame_, so the final frame is included.
        const int64_t endFrame = 1 + (int64_t{column} + 1) * lastFrame_ / WIDTH;
        const int firstFrame = static_cast<int>(1 + int64_t{column} * lastFrame_ / WIDTH);
        bool damaged = false;
        bool any = false;
        for (; next < samples.size() && samples[next].frame < endFrame; ++next) {
            // The column's first sample replaces the health carried over and later ones can only
            // lower it. A column without samples, as in a short game, repeats the one before.
            health = any ? std::min(health, samples[next].health) : samples[next].health;
            damaged = damaged || samples[next].damaged;
            any = true;
        }
        // Health 50 fills half the strip, rounded down, and health below zero draws no bar.
        const int rows = std::clamp<int>(health, 0, MOST_HEALTH) * STRIP_HEIGHT / MOST_HEALTH;
        canvas.fill(column, STRIP_TOP + STRIP_HEIGHT - rows, 1, rows, timeColour(firstFrame));
        // The red sits on top of the bar, so at full health it rises two pixels above the strip.
        if (damaged)
            canvas.fill(column, STRIP_TOP + STRIP_HEIGHT - rows - 2, 1, 2, damage);
    }
    return canvas.take();
}

const RoutePalette& routePalette()
{
    // Built on the first call and shared from then on. Entries not put below stay black.
    static const RoutePalette palette = [] {
        RoutePalette colours{};
        const auto put = [&](int index, Rgb rgb) {
            colours[static_cast<std::size_t>(index) * 3] = rgb.red;
            colours[static_cast<std::size_t>(index) * 3 + 1] = rgb.green;
            colours[static_cast<std::size_t>(index) * 3 + 2] = rgb.blue;
        };
        put(RouteTrace::background, {0, 0, 0});
        put(RouteTrace::floor, {36, 36, 40});
        put(RouteTrace::wall, {112, 120, 136});
        put(RouteTrace::iceBlock, {190, 235, 255});
        put(RouteTrace::iceShotOut, {50, 90, 110});
        put(RouteTrace::damage, {230, 30, 30});
        put(RouteTrace::fell, {255, 255, 255});
        put(RouteTrace::packTakenByPlayer, {40, 220, 90});
        put(RouteTrace::packTakenByEnemy, {200, 120, 40});
        put(RouteTrace::packLeft, {20, 150, 60});
        put(RouteTrace::stripBackground, {16, 16, 20});
        put(RouteTrace::stripLine, {60, 60, 68});
        constexpr int SPANS = static_cast<int>(std::size(TIME_SCALE)) - 1;
        for (int step = 0; step < TIME_STEPS; ++step) {
            const double at = double(step) * SPANS / (TIME_STEPS - 1);
            // The last step lands exactly on the final colour, where the cast would give a span
            // with no colour after it; the limit keeps it in the last span with part at 1.
            const int span = std::min(static_cast<int>(at), SPANS - 1);
            // For example, at 2.5 is span 2 and part 0.5, midway between {30, 190, 180} and {120,
            // 220, 80}: {75, 205, 130}.
            const double part = at - span;
            const auto mix = [&](uint8_t from, uint8_t to) {
                return static_cast<uint8_t>(std::lround(from + (to - from) * part));
            };
            const Rgb& a = TIME_SCALE[span];
            const Rgb& b = TIME_SCALE[span + 1];
            put(RouteTrace::firstTime + step, {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)});
        }
        return colours;
    }();
    return palette;
}

}  // namespace bf
