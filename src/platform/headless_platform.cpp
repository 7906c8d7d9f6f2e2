#include "platform/headless_platform.h"

#include <cmath>
#include <utility>

namespace bf {

namespace {
constexpr double SECONDS_PER_DAY = 86400.0;
constexpr std::array<uint8_t, 2> ENTER_KEY = {0x1C, 0x9C};
} // namespace

HeadlessPlatform::HeadlessPlatform(double clockStart, double dt)
    : clockStart_(clockStart), dt_(dt), titleKeyBytes_(ENTER_KEY.begin(), ENTER_KEY.end())
{
}

void HeadlessPlatform::setTitleKeyBytes(std::vector<uint8_t> bytes)
{
    titleKeyBytes_ = std::move(bytes);
}

void HeadlessPlatform::showFrame()
{
    ++framesShown_;
    ++ticksPassed_;
}

float HeadlessPlatform::clock()
{
    // Whole in double until it is read, so that n steps of dt add up without a float's drift;
    // like the real clock it falls back to 0 at midnight.
    double seconds = std::fmod(clockStart_ + static_cast<double>(ticksPassed_) * dt_,
                               SECONDS_PER_DAY);
    if (seconds < 0.0)
        seconds += SECONDS_PER_DAY;
    // The last moments of a day round up to a whole day in a float, and that is midnight again.
    const float reading = static_cast<float>(seconds);
    return reading >= static_cast<float>(SECONDS_PER_DAY) ? 0.0f : reading;
}

void HeadlessPlatform::idle()
{
    ++ticksPassed_;
}

void HeadlessPlatform::tone(int, int)
{
    ++tones_;
}

std::string HeadlessPlatform::waitForKey()
{
    for (const uint8_t byte : titleKeyBytes_)
        keyboardByte(byte);
    char character = 0;
    if (takeTypedCharacter(character))
        return std::string(1, character);
    // The scripted key typed nothing: the wait must not hang, so it ends as if Enter was pressed.
    return "\r";
}

void HeadlessPlatform::waitSecondOrKey() {}

void HeadlessPlatform::leavingTextMode()
{
    textScreen_.clear();
    for (int row = 1; row <= console().rows(); ++row) {
        std::string line = console().rowText(row);
        line.erase(line.find_last_not_of(' ') + 1);
        textScreen_.push_back(std::move(line));
    }
}

} // namespace bf
