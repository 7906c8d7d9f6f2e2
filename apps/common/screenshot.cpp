/*
 * Checks that video memory holds at least 320 * 200 = 64000 bytes, then hands it to the PNG
 * encoder with the VGA palette's colours.
 */
#include "screenshot.h"

#include "host/files/png_image.h"
#include "machine/vga_palette.h"

namespace bf {

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
}  // namespace

bool screenshotPng(std::span<const uint8_t> video, std::vector<uint8_t>& png, std::string& problem)
{
    if (video.size() < std::size_t{WIDTH} * HEIGHT) {
        problem = "the screen is not 320 x 200";
        return false;
    }
    return encodePng(WIDTH, HEIGHT, video, vgaColourBytes(), png, problem);
}

}  // namespace bf
