/*
 * Turns a recording's clock readings into one running time for each frame, once in the
 * constructor, and answers every later question from that table. The times never fall from one
 * frame to the next, which frameAfter relies on to search them by halves.
 */
#include "host/replay/replay_timeline.h"

#include "machine/host.h"

#include <algorithm>

namespace bf {

namespace {
// A reading this much before the one before it came after midnight.
constexpr double HALF_DAY = DAY_SECONDS / 2.0;
}  // namespace

ReplayTimeline::ReplayTimeline(const Recording& recording)
{
    seconds_.reserve(recording.frameEnds.size());
    bool started = false;
    double first = 0;
    double days = 0;  // the midnights passed, in seconds
    double last = 0;  // the last reading, with the midnights passed
    double latest = 0;
    std::size_t at = 0;
    for (const std::size_t end : recording.frameEnds) {
        for (; at < end; ++at) {
            const RecordedAsking& asking = recording.askings[at];
            if (asking.kind != RecordedAsking::Kind::clock)
                continue;
            double reading = asking.clock + days;
            if (started && reading < last - HALF_DAY) {
                days += DAY_SECONDS;
                reading += DAY_SECONDS;
            }
            if (!started) {
                started = true;
                first = reading;
            }
            last = reading;
            // A reading a little before the last one does not count as midnight; the maximum keeps
            // it from pulling the frame times back out of order.
            latest = std::max(latest, reading - first);
        }
        seconds_.push_back(latest);
    }
}

double ReplayTimeline::secondsAt(int frame) const
{
    if (frame <= 0 || seconds_.empty())
        return 0;
    return seconds_[static_cast<std::size_t>(std::min(frame, frames()) - 1)];
}

int ReplayTimeline::frameAfter(int from, double seconds) const
{
    if (seconds_.empty())
        return 0;
    const double target = secondsAt(from) + seconds;
    if (seconds >= 0) {
        // With frame times 0, 1, 1, 3, going 1 second on from frame 1 finds index 1, so frame 2,
        // the first of the equals.
        const auto at = std::lower_bound(seconds_.begin(), seconds_.end(), target);
        return at == seconds_.end() ? frames() : static_cast<int>(at - seconds_.begin()) + 1;
    }
    // In the same table, 2 seconds back from frame 4 finds index 3, the first later time, which is
    // already the number of the frame before it: 3.
    const auto after = std::upper_bound(seconds_.begin(), seconds_.end(), target);
    return std::max(1, static_cast<int>(after - seconds_.begin()));
}

}  // namespace bf
