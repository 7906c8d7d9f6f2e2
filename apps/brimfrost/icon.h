// The game's icon: the wall of the Wight House that carries the live map, as start-up paints it.
#pragma once

#include <cstdint>
#include <vector>

namespace bf {

inline constexpr int ICON_SIZE = 64;

// ICON_SIZE x ICON_SIZE colour indices of the VGA default palette, top row first.
std::vector<uint8_t> iconPicture();

}  // namespace bf
