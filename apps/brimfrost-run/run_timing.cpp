/*
 * Measures a run on the steady clock and words the result as one line. start() must come before
 * the first frameDone(), which counts the frame, adds its game time and notes the time since the
 * start; line() passes these totals to timingLine, which does the arithmetic and formatting
 * without any clock.
 */
#include "run_timing.h"

#include <cmath>
#include <cstdio>

namespace bf {

void RunTiming::start() { started_ = std::chrono::steady_clock::now(); }

void RunTiming::frameDone(float frameTime)
{
    ++frames_;
    gameSeconds_ += frameTime;
    // Measured from the start each time, not summed, so work done between frames is included.
    elapsed_ = std::chrono::steady_clock::now() - started_;
}

std::string RunTiming::line() const
{
    return timingLine(frames_, std::chrono::duration<double>(elapsed_).count(), gameSeconds_);
}

std::string withThousands(long long value)
{
    // The magnitude in unsigned arithmetic, where even the least long long has one.
    const auto bits = static_cast<unsigned long long>(value);
    const unsigned long long magnitude = value < 0 ? 0 - bits : bits;
    std::string digits = std::to_string(magnitude);
    // Works from the right, so earlier insertions do not shift later ones: 1234567 gets a comma at
    // 4, then at 1, giving 1,234,567.
    for (auto at = static_cast<long long>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

std::string wholeFigure(double value)
{
    // Outside a long long's range, and for no number at all, llround has no answer.
    constexpr double LIMIT = 9223372036854775808.0;  // 2^63
    // The upper end is excluded because 2^63 itself does not fit a long long. A NaN fails both
    // comparisons and falls through to printf.
    if (value >= -LIMIT && value < LIMIT)
        return withThousands(std::llround(value));
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3g", value);
    return figure;
}

std::string timingLine(int frames, double seconds, double gameSeconds)
{
    std::string line = withThousands(frames) + (frames == 1 ? " frame" : " frames");
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f", seconds);
    line += std::string(" in ") + figure + " s";
    // Both are divisors below, so without them the line ends after the time.
    if (frames == 0 || seconds <= 0)
        return line;
    const double microseconds = seconds * 1e6 / frames;
    std::snprintf(figure, sizeof figure, microseconds < 10 ? "%.1f" : "%.0f", microseconds);
    line += ": " + wholeFigure(frames / seconds) + " frames a second, " + figure + " \u00b5s a frame, " +
        wholeFigure(gameSeconds / seconds) + "x real time";
    return line;
}

}  // namespace bf
