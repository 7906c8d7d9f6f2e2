// F12's screenshot: the screen as the window shows it, at 4:3, in a new PNG file in the current
// folder named after the local time.
#pragma once

#include "host/files/output_file.h"
#include "machine/host.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bf {

// 1600 x 1200: the smallest 4:3 picture in which every pixel of the 320 x 200 screen is the same
// whole block, 5 x 6. The text screen is fitted to the same size.
inline constexpr int SHOT_WIDTH = 1600;
inline constexpr int SHOT_HEIGHT = 1200;

// The screen at SHOT_WIDTH x SHOT_HEIGHT, as colour indices of the VGA default palette.
std::vector<uint8_t> fourByThreePicture(const Screen& screen);

// "brimfrost-YYYYMMDD-HHMMSS.png" for that time; a second, third... name in the same second
// gets "-2", "-3" before the ".png".
std::string screenshotName(const std::tm& when, int attempt);

// width x height colour indices of the VGA default palette as PNG bytes; false, with the reason
// in error, when they cannot be.
bool picturePng(int width, int height, std::span<const uint8_t> picture, std::vector<uint8_t>& png, std::string& error);

// Writes the picture to the first of those names that is not taken, never replacing a file nor
// leaving half of one, and returns the name; nothing, with one line naming the file and the
// reason in error, when no file could be written.
std::optional<std::string> saveScreenshot(
    const Screen& screen, const std::tm& when, std::string& error, OutputChannel& channel = systemOutput());

}  // namespace bf
