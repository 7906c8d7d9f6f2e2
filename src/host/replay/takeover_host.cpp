/*
 * Gives the game a clock that goes on from the last replayed reading and a keyboard that first
 * hands out the prepared releases, then the live host's bytes; the rest passes straight through.
 */
#include "host/replay/takeover_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bf {

TakeOverHost::TakeOverHost(Host& live, float lastReading, std::vector<uint8_t> releases) :
    live_(live),
    lastReading_(soundClockReading(lastReading)),
    liveStart_(soundClockReading(live.clock())),
    releases_(std::move(releases))
{
}

float TakeOverHost::clock()
{
    double passed = soundClockReading(live_.clock()) - liveStart_;
    // A live clock behind its start has passed midnight. Further whole days change nothing, as the
    // sum is taken modulo a day.
    if (passed < 0)
        passed += DAY_SECONDS;
    return static_cast<float>(std::fmod(lastReading_ + passed, double{DAY_SECONDS}));
}

void TakeOverHost::tone(int frequency, int ticks) { live_.tone(frequency, ticks); }

void TakeOverHost::present(const Screen& screen) { live_.present(screen); }

void TakeOverHost::idle() { live_.idle(); }

std::size_t TakeOverHost::takeKeyBytes(std::span<uint8_t> bytes)
{
    if (released_ == releases_.size())
        return live_.takeKeyBytes(bytes);
    // One taking never mixes releases with live bytes, even when room is left.
    const std::size_t count = std::min(bytes.size(), releases_.size() - released_);
    std::copy_n(releases_.begin() + static_cast<std::ptrdiff_t>(released_), count, bytes.begin());
    released_ += count;
    return count;
}

}  // namespace bf
