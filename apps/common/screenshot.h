// The 320 x 200 screen as a PNG through the VGA default palette.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bf {

// Video memory (one colour index a pixel) as PNG bytes; false, with the reason in problem, when
// it holds no whole screen.
bool screenshotPng(std::span<const uint8_t> video, std::vector<uint8_t>& png, std::string& problem);

}  // namespace bf
