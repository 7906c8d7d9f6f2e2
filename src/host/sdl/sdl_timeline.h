// The timeline of a replay in the window: a thin bar in the black bars beside the picture,
// never over it. Below the picture when there is room there, else down the right of it; none in
// a window that the picture fills (an exact 4:3 one), which is not made larger for it.
#pragma once

#include "host/sdl/sdl_window.h"

#include <optional>

namespace bf {

struct TimelineBars {
    Area track;  // the whole recording
    Area done;   // the part played so far, from the track's left (or top)
    bool operator==(const TimelineBars&) const = default;
};

// The bars for a replay `fraction` of the way through (held to 0 to 1), with the picture at
// `picture` in an output of outputWidth x outputHeight; none where no black bar is wide enough.
std::optional<TimelineBars> timelineBars(Area picture, int outputWidth, int outputHeight, double fraction);

}  // namespace bf
