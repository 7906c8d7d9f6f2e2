// The timedemo line: how fast this machine plays the frames of a run, and how that compares with
// the game time they cover.
#pragma once

#include <chrono>
#include <string>

namespace bf {

class RunTiming {
public:
    // Before the first frame.
    void start();
    // After each frame, with the game time it covered.
    void frameDone(float frameTime);

    // "1200 frames in 0.031 s: 38,700 frames a second, 26 µs a frame, 553x real time"
    std::string line() const;

private:
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::duration elapsed_{};
    int frames_ = 0;
    double gameSeconds_ = 0;
};

// 38700 -> "38,700".
std::string withThousands(long long value);
// 38700.4 -> "38,700"; a figure too large to round to a whole number, or none at all, as printf's
// %.3g writes it ("1.5e+30", "inf", "nan").
std::string wholeFigure(double value);

// The line for `frames` frames played in `seconds`, covering `gameSeconds` of game time.
std::string timingLine(int frames, double seconds, double gameSeconds);

}  // namespace bf
