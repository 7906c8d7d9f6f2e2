#include "host/sdl/sdl_timeline.h"

#include <algorithm>
#include <cmath>

namespace bf {

namespace {
// The narrowest black bar that takes a timeline, and the timeline's thickness: a third of the
// bar, from 2 to 6 pixels.
constexpr int LEAST_BAR = 4;
constexpr int THINNEST = 2;
constexpr int THICKEST = 6;

int thickness(int bar) { return std::clamp(bar / 3, THINNEST, THICKEST); }

// The part of `length` pixels a fraction covers, to the nearest pixel.
int portion(int length, double fraction)
{
    return static_cast<int>(std::lround(length * std::clamp(fraction, 0.0, 1.0)));
}
}  // namespace

std::optional<TimelineBars> timelineBars(Area picture, int outputWidth, int outputHeight, double fraction)
{
    if (std::isnan(fraction))
        fraction = 0;
    const int below = outputHeight - (picture.y + picture.height);
    if (below >= LEAST_BAR) {
        const int height = thickness(below);
        const Area track{picture.x, picture.y + picture.height + (below - height) / 2, picture.width, height};
        return TimelineBars{track, {track.x, track.y, portion(track.width, fraction), height}};
    }
    const int right = outputWidth - (picture.x + picture.width);
    if (right >= LEAST_BAR) {
        const int width = thickness(right);
        const Area track{picture.x + picture.width + (right - width) / 2, picture.y, width, picture.height};
        return TimelineBars{track, {track.x, track.y, width, portion(track.height, fraction)}};
    }
    return std::nullopt;
}

}  // namespace bf
