#include "host/headless/headless_host.h"

#include "machine/console.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bf {

namespace {
constexpr double SECONDS_PER_DAY = 86400.0;

// Moves bytes from source, starting at taken, into the free part of target.
std::size_t take(const std::vector<uint8_t>& source, std::size_t& taken, std::span<uint8_t> target)
{
    const std::size_t count = std::min(source.size() - taken, target.size());
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(taken), count, target.begin());
    taken += count;
    return count;
}
}  // namespace

HeadlessHost::HeadlessHost(
    double clockStart, double dt, std::vector<uint8_t> titleKey, std::vector<ScriptedKeys> script) :
    clockStart_(clockStart), dt_(dt), titleKey_(std::move(titleKey)), script_(std::move(script))
{
}

void HeadlessHost::startFrame(int frame)
{
    framesStarted_ = true;
    while (linesDue_ < script_.size() && script_[linesDue_].frame <= frame)
        ++linesDue_;
}

float HeadlessHost::clock()
{
    // Whole in double until it is read, so that n steps of dt add up without a float's drift;
    // like the real clock it falls back to 0 at midnight.
    double seconds = std::fmod(clockStart_ + static_cast<double>(ticksPassed_) * dt_, SECONDS_PER_DAY);
    if (seconds < 0.0)
        seconds += SECONDS_PER_DAY;
    // The last moments of a day round up to a whole day in a float, and that is midnight again.
    const float reading = static_cast<float>(seconds);
    return reading >= static_cast<float>(SECONDS_PER_DAY) ? 0.0f : reading;
}

void HeadlessHost::tone(int, int) { }

void HeadlessHost::present(const Screen& screen)
{
    // The game's pictures move the clock on; the title's text screen is shown in no time.
    if (screen.graphicsMode) {
        ++framesShown_;
        ++ticksPassed_;
        return;
    }
    textScreen_.clear();
    for (int row = 1; row <= screen.text->rows(); ++row) {
        std::string line = screen.text->rowText(row);
        line.erase(line.find_last_not_of(' ') + 1);
        textScreen_.push_back(std::move(line));
    }
}

void HeadlessHost::idle()
{
    ++ticksPassed_;
    keyWaitIdled_ = !framesStarted_;
}

std::size_t HeadlessHost::takeKeyBytes(std::span<uint8_t> bytes)
{
    std::size_t count = take(titleKey_, titleKeyTaken_, bytes);
    while (count < bytes.size() && lineTaken_ < linesDue_) {
        count += take(script_[lineTaken_].bytes, byteTaken_, bytes.subspan(count));
        if (byteTaken_ == script_[lineTaken_].bytes.size()) {
            ++lineTaken_;
            byteTaken_ = 0;
        }
    }
    if (count == 0 && keyWaitIdled_ && bytes.size() >= ENTER_KEY.size()) {
        std::copy(ENTER_KEY.begin(), ENTER_KEY.end(), bytes.begin());
        count = ENTER_KEY.size();
    }
    keyWaitIdled_ = false;
    return count;
}

}  // namespace bf
