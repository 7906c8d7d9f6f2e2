#include "screenshot.h"

#include "machine/vga_palette.h"

#include <png.h>

#include <vector>

namespace bf {

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
}  // namespace

bool writeScreenshot(const std::string& file, std::span<const uint8_t> video, std::string& error)
{
    // An indexed image with the palette as its colour map keeps the file small and exact.
    std::vector<png_byte> colourMap(std::size_t{256} * 3);
    for (int i = 0; i < 256; ++i) {
        const Rgb c = vgaColour(i);
        colourMap[std::size_t(i) * 3] = c.r;
        colourMap[std::size_t(i) * 3 + 1] = c.g;
        colourMap[std::size_t(i) * 3 + 2] = c.b;
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = WIDTH;
    image.height = HEIGHT;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    if (video.size() < std::size_t{WIDTH} * HEIGHT) {
        error = file + ": the screen is not 320 x 200";
        return false;
    }
    if (!png_image_write_to_file(&image, file.c_str(), 0, video.data(), WIDTH, colourMap.data())) {
        error = file + ": " + image.message;
        return false;
    }
    return true;
}

}  // namespace bf
