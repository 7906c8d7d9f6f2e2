// Where each frame of a recording stands in the recorded time, for a replay shown at its own
// pace and sought by seconds.
#pragma once

#include "host/replay/recording.h"

#include <vector>

namespace bf {

class ReplayTimeline {
public:
    explicit ReplayTimeline(const Recording& recording);

    int frames() const { return static_cast<int>(seconds_.size()); }
    // Seconds from the recording's first clock reading to the last one of frame `frame` (0 for
    // frame 0, and for frames before the first reading); never less than the frame before's, and
    // across midnight.
    double secondsAt(int frame) const;
    double length() const { return secondsAt(frames()); }
    // The frame `seconds` on from frame `from` (back when negative): going on, the first frame
    // at least that far on, else the last; going back, the last frame no later than that, but at
    // least frame 1.
    int frameAfter(int from, double seconds) const;

private:
    std::vector<double> seconds_;  // seconds_[f - 1] for frame f
};

}  // namespace bf
