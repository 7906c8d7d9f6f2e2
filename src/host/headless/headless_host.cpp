#include "host/headless/headless_host.h"

#include "machine/console.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bf {

namespace {
constexpr double SECONDS_PER_DAY = 86400.0;

// Moves bytes from source, starting at taken, into the free part of target.
std::size_t take(std::span<const uint8_t> source, std::size_t& taken, std::span<uint8_t> target)
{
    const std::size_t count = std::min(source.size() - taken, target.size());
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(taken), count, target.begin());
    taken += count;
    return count;
}
}  // namespace

KeyScript::KeyScript(std::initializer_list<ScriptedKeys> entries) : KeyScript(std::vector<ScriptedKeys>(entries)) { }

KeyScript::KeyScript(const std::vector<ScriptedKeys>& entries)
{
    for (const ScriptedKeys& entry : entries)
        for (const uint8_t byte : entry.bytes)
            add(entry.frame, byte);
}

void KeyScript::reserve(std::size_t frames, std::size_t bytes)
{
    frames_.reserve(frames);
    ends_.reserve(frames);
    bytes_.reserve(bytes);
}

void KeyScript::add(int frame, uint8_t byte)
{
    if (frames_.empty() || frames_.back() != frame) {
        frames_.push_back(frame);
        ends_.push_back(bytes_.size());
    }
    bytes_.push_back(byte);
    ++ends_.back();
}

std::span<const uint8_t> KeyScript::bytesOfFirst(std::size_t entries) const
{
    return std::span(bytes_).first(entries == 0 ? 0 : ends_[entries - 1]);
}

KeyScript::operator std::vector<ScriptedKeys>() const
{
    std::vector<ScriptedKeys> entries;
    entries.reserve(frames_.size());
    for (std::size_t entry = 0; entry < frames_.size(); ++entry) {
        const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(entry == 0 ? 0 : ends_[entry - 1]);
        entries.push_back({frames_[entry], {start, bytes_.begin() + static_cast<std::ptrdiff_t>(ends_[entry])}});
    }
    return entries;
}

HeadlessHost::HeadlessHost(double clockStart, double dt, std::vector<uint8_t> titleKey, KeyScript script) :
    clockStart_(clockStart), dt_(dt), titleKey_(std::move(titleKey)), script_(std::move(script))
{
}

void HeadlessHost::startFrame(int frame)
{
    framesStarted_ = true;
    while (framesDue_ < script_.frames() && script_.frame(framesDue_) <= frame)
        ++framesDue_;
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
    count += take(script_.bytesOfFirst(framesDue_), scriptTaken_, bytes.subspan(count));
    if (count == 0 && keyWaitIdled_ && bytes.size() >= ENTER_KEY.size()) {
        std::copy(ENTER_KEY.begin(), ENTER_KEY.end(), bytes.begin());
        count = ENTER_KEY.size();
    }
    keyWaitIdled_ = false;
    return count;
}

}  // namespace bf
