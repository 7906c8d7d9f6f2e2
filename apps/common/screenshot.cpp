#include "screenshot.h"

#include "host/files/png_image.h"
#include "machine/vga_palette.h"

#include <array>

namespace bf {

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
}  // namespace

bool screenshotPng(std::span<const uint8_t> video, std::vector<uint8_t>& png, std::string& problem)
{
    std::array<uint8_t, std::size_t{256} * 3> colours{};
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb c = vgaColour(static_cast<int>(i));
        colours[i * 3] = c.r;
        colours[i * 3 + 1] = c.g;
        colours[i * 3 + 2] = c.b;
    }
    if (video.size() < std::size_t{WIDTH} * HEIGHT) {
        problem = "the screen is not 320 x 200";
        return false;
    }
    return encodePng(WIDTH, HEIGHT, video, colours, png, problem);
}

}  // namespace bf
