// Fuzzes the whole game: runGame on a host whose clock and keyboard come from the input, with the
// game's invariants checked after every frame. A broken invariant, a RunError that escapes the
// game or a sanitizer report stops the fuzzer.
//
// The input: a 4-byte header, then the frames.
//   bytes 0-2  the clock at start-up as a fraction of a day, 24 bits, high byte first
//   byte 3     bit 0: Space is pressed at the title instead of Enter; bit 1: the frames' clock
//              steps come from ODD_STEPS, which give readings no clock of the day can (not a
//              number, infinite, outside the day) and a clock that stands still in the waits
//   each frame one byte: its low 5 bits pick how far the clock moves while the frame is shown
//   (FRAME_STEPS, or ODD_STEPS); its high 3 bits give 0 to 6 keyboard bytes that follow it,
//   delivered just before the frame starts, or 7: the next byte's low 5 bits n make it n + 1
//   frames with no keys.
// A frame costs about a millisecond in the fuzz build, so the frames grow with the input's length
// (a few thousand at most) and short inputs keep the fuzzer fast.
// The run ends with the input, after MAX_FRAMES, or when the game ends.
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support/invariants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int MAX_FRAMES = 4000;
constexpr std::size_t HEADER_SIZE = 4;
constexpr int STEP_MASK = 0x1F;
constexpr int STRETCH = 7;
constexpr int STRETCH_MASK = 0x1F;
constexpr double SECONDS_PER_DAY = 86400.0;
// A pass of a wait loop takes one 70th of a second, as headless, so that every wait ends once the
// still passes of a frame's step are over.
constexpr double IDLE_STEP = 1.0 / 70.0;

// How the clock moves while a frame is shown: by `seconds`, or with `toMidnight` to `seconds`
// before midnight. Steady frames, a clock that stands still, frames around and far beyond the
// tenth of a second the game allows for, and clocks that run or jump backwards. After the
// frame's picture, its first `oddReadings` readings are `odd` as it stands, and in its first
// `stillPasses` idle passes (the end sequence's waits) the clock does not move.
struct FrameStep {
    double seconds;
    bool toMidnight;
    float odd = 0.0f;
    int oddReadings = 0;
    int stillPasses = 0;
};
constexpr std::array<FrameStep, 32> FRAME_STEPS = {{
    {1.0 / 70.0, false},
    {1.0 / 70.0, false},
    {1.0 / 70.0, false},
    {1.0 / 70.0, false},
    {1.0 / 60.0, false},
    {1.0 / 240.0, false},
    {1.0 / 35.0, false},
    {1.0 / 18.2, false},
    {0.0, false},
    {1e-6, false},
    {0.001, false},
    {0.0999, false},
    {0.1, false},
    {0.1001, false},
    {0.15, false},
    {0.5, false},
    {1.0, false},
    {10.0, false},
    {3600.0, false},
    {43200.0, false},
    {86399.99, false},
    {-0.001, false},
    {-0.05, false},
    {-1.0, false},
    {-3600.0, false},
    {0.0, true},
    {0.001, true},
    {0.01, true},
    {0.25, true},
    {0.5, true},
    {1.0 / 70.0, true},
    {2.0, true},
}};

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();
constexpr float GREATEST = std::numeric_limits<float>::max();
// Readings no clock of the day can give, for a few readings or for many (past the frame, into
// the end sequence's waits); the day's end and the least readings, which are sound; and clocks
// that stand still inside the waits, long or around midnight, with odd readings too.
constexpr std::array<FrameStep, 32> ODD_STEPS = {{
    {1.0 / 70.0, false},
    {1.0 / 70.0, false},
    {1.0 / 70.0, false},
    {1.0 / 60.0, false},
    {0.0, false},
    {0.1001, false},
    {1.0 / 70.0, true},
    {0.25, true},
    {1.0 / 70.0, false, NOT_A_NUMBER, 1},
    {1.0 / 70.0, false, NOT_A_NUMBER, 5},
    {1.0 / 70.0, false, NOT_A_NUMBER, 100},
    {1.0 / 70.0, false, INFINITE, 1},
    {1.0 / 70.0, false, INFINITE, 40},
    {1.0 / 70.0, false, -INFINITE, 1},
    {1.0 / 70.0, false, -INFINITE, 40},
    {1.0 / 70.0, false, -1.0f, 3},
    {1.0 / 70.0, false, -0.001f, 1},
    {1.0 / 70.0, false, -86400.0f, 2},
    {1.0 / 70.0, false, 86400.0f, 4},
    {1.0 / 70.0, false, 86400.0078125f, 1},
    {1.0 / 70.0, false, 90000.0f, 20},
    {1.0 / 70.0, false, 1e30f, 2},
    {1.0 / 70.0, false, GREATEST, 1},
    {1.0 / 70.0, false, -GREATEST, 1},
    {1.0 / 70.0, false, std::numeric_limits<float>::denorm_min(), 3},
    {1.0 / 70.0, false, -0.0f, 2},
    {1.0 / 70.0, false, 0.0f, 0, 1000},
    {1.0 / 70.0, false, 0.0f, 0, 5000},
    {0.25, true, 0.0f, 0, 20000},
    {1.0 / 70.0, false, NOT_A_NUMBER, 50, 200},
    {1.0 / 70.0, false, 86400.0f, 10, 2000},
    {43200.0, false},
}};

// The keyboard bytes of one frame and how the clock moves while it is shown.
struct FuzzFrame {
    FrameStep step;
    std::vector<uint8_t> keys;
};

std::vector<FuzzFrame> readFrames(std::span<const uint8_t> input, const std::array<FrameStep, 32>& steps)
{
    std::vector<FuzzFrame> frames;
    std::size_t at = 0;
    while (at < input.size() && static_cast<int>(frames.size()) < MAX_FRAMES) {
        const uint8_t control = input[at++];
        const FrameStep step = steps[control & STEP_MASK];
        const int keys = control >> 5;
        if (keys == STRETCH) {
            const int count = at < input.size() ? (input[at++] & STRETCH_MASK) + 1 : 1;
            frames.insert(frames.end(),
                static_cast<std::size_t>(std::min(count, MAX_FRAMES - static_cast<int>(frames.size()))),
                FuzzFrame{step, {}});
            continue;
        }
        const std::size_t count = std::min(static_cast<std::size_t>(keys), input.size() - at);
        frames.push_back({step,
            {input.begin() + static_cast<std::ptrdiff_t>(at),
                input.begin() + static_cast<std::ptrdiff_t>(at + count)}});
        at += count;
    }
    return frames;
}

// A host whose clock and keys follow the input. The clock is kept in double and read like the
// headless one (modulo a day, rounded to a float, the last moments of a day as midnight) but for
// the odd readings of a frame's step.
class FuzzHost : public bf::Host {
public:
    FuzzHost(double clockStart, std::vector<uint8_t> titleKey, std::vector<FuzzFrame> frames) :
        seconds_(clockStart), titleKey_(std::move(titleKey)), frames_(std::move(frames))
    {
    }

    int frameCount() const { return static_cast<int>(frames_.size()); }

    // Frame `frame` (from 1) is about to start: its keys become pending, and its step moves the
    // clock when it is shown.
    void startFrame(int frame)
    {
        current_ = &frames_[static_cast<std::size_t>(frame - 1)];
        pending_ = current_->keys;
        pendingTaken_ = 0;
    }

    float clock() override
    {
        if (oddReadingsLeft_ > 0) {
            --oddReadingsLeft_;
            return oddReading_;
        }
        double seconds = std::fmod(seconds_, SECONDS_PER_DAY);
        if (seconds < 0.0)
            seconds += SECONDS_PER_DAY;
        const auto reading = static_cast<float>(seconds);
        return reading >= static_cast<float>(SECONDS_PER_DAY) ? 0.0f : reading;
    }

    void tone(int, int) override { }

    void present(const bf::Screen& screen) override
    {
        if (!screen.graphicsMode || current_ == nullptr)
            return;
        oddReading_ = current_->step.odd;
        oddReadingsLeft_ = current_->step.oddReadings;
        stillPassesLeft_ = current_->step.stillPasses;
        if (current_->step.toMidnight) {
            const double today = std::floor(seconds_ / SECONDS_PER_DAY) * SECONDS_PER_DAY;
            seconds_ = today + SECONDS_PER_DAY - current_->step.seconds;
        } else {
            seconds_ += current_->step.seconds;
        }
    }

    void idle() override
    {
        if (stillPassesLeft_ > 0)
            --stillPassesLeft_;
        else
            seconds_ += IDLE_STEP;
        idledWithoutKeys_ = true;
    }

    // The title key, then the frame's bytes. A key wait that idled with nothing left gets Enter,
    // so that no input can leave the title waiting for ever.
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override
    {
        std::size_t count = take(titleKey_, titleTaken_, bytes);
        count += take(pending_, pendingTaken_, bytes.subspan(count));
        if (count == 0 && idledWithoutKeys_ && current_ == nullptr && bytes.size() >= 2) {
            std::copy(bf::HeadlessHost::ENTER_KEY.begin(), bf::HeadlessHost::ENTER_KEY.end(), bytes.begin());
            count = bf::HeadlessHost::ENTER_KEY.size();
        }
        idledWithoutKeys_ = false;
        return count;
    }

private:
    static std::size_t take(const std::vector<uint8_t>& source, std::size_t& taken, std::span<uint8_t> target)
    {
        const std::size_t count = std::min(source.size() - taken, target.size());
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(taken), count, target.begin());
        taken += count;
        return count;
    }

    double seconds_;
    std::vector<uint8_t> titleKey_;
    std::size_t titleTaken_ = 0;
    std::vector<FuzzFrame> frames_;
    const FuzzFrame* current_ = nullptr;
    std::vector<uint8_t> pending_;
    std::size_t pendingTaken_ = 0;
    bool idledWithoutKeys_ = false;
    // The odd readings and still passes of the step of the frame shown last.
    float oddReading_ = 0.0f;
    int oddReadingsLeft_ = 0;
    int stillPassesLeft_ = 0;
};

// Plays the frames of the input and checks the invariants after each.
class InvariantWatch : public bf::FrameObserver {
public:
    InvariantWatch(FuzzHost& host, bf::GameState& state) : host_(host), state_(state) { }

    bool beforeFrame(int frame) override
    {
        if (frame > host_.frameCount())
            return false;
        host_.startFrame(frame);
        bf::test::markViewUndrawn(state_);
        return true;
    }

    void afterFrame(int frame) override
    {
        const std::string broken = bf::test::brokenInvariant(state_);
        if (!broken.empty()) {
            std::fprintf(stderr, "after frame %d: %s\n", frame, broken.c_str());
            std::abort();
        }
    }

private:
    FuzzHost& host_;
    bf::GameState& state_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < HEADER_SIZE)
        return -1;
    const std::span<const uint8_t> input(data, size);
    const uint32_t dayFraction = (uint32_t{input[0]} << 16) | (uint32_t{input[1]} << 8) | input[2];
    const double clockStart = SECONDS_PER_DAY * dayFraction / double(1 << 24);
    const bool space = (input[3] & 1) != 0;
    const bool odd = (input[3] & 2) != 0;
    std::vector<uint8_t> titleKey = space
        ? std::vector<uint8_t>{0x39, 0xB9}
        : std::vector<uint8_t>{bf::HeadlessHost::ENTER_KEY.begin(), bf::HeadlessHost::ENTER_KEY.end()};

    FuzzHost host(
        clockStart, std::move(titleKey), readFrames(input.subspan(HEADER_SIZE), odd ? ODD_STEPS : FRAME_STEPS));
    bf::Machine machine(host);
    auto state = std::make_unique<bf::GameState>();
    InvariantWatch watch(host, *state);
    bf::runGame(*state, machine, watch);
    return 0;
}
