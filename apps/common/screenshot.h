// The 320 x 200 screen as a PNG through the VGA default palette.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace bf {

// Writes video memory (one colour index a pixel) to file; on failure returns false with the
// reason in error.
bool writeScreenshot(const std::string& file, std::span<const uint8_t> video, std::string& error);

}  // namespace bf
