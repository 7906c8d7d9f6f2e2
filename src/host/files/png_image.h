// A picture of colour indices as PNG bytes, for the screenshots and the icon.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bf {

// 256 colours, three bytes each: red, green, blue.
using ColourMap = std::span<const uint8_t, std::size_t{256} * 3>;

// width x height colour indices, top row first, as an indexed PNG with colours as its colour
// map, which keeps the file small and exact. False, with the reason in problem, for a picture
// smaller than its size says or one libpng refuses.
bool encodePng(int width, int height, std::span<const uint8_t> picture, ColourMap colours, std::vector<uint8_t>& png,
    std::string& problem);

}  // namespace bf
