#include "host/sdl/sdl_screenshot.h"

#include "machine/console.h"
#include "machine/text_screen.h"
#include "machine/vga_palette.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bf {

namespace {

constexpr int GRAPHICS_WIDTH = 320;
constexpr int GRAPHICS_HEIGHT = 200;
constexpr int MOST_ATTEMPTS = 100;

}  // namespace

std::vector<uint8_t> fourByThreePicture(const Screen& screen)
{
    std::vector<uint8_t> picture(std::size_t{SHOT_WIDTH} * SHOT_HEIGHT);
    const bool graphics = screen.graphicsMode && screen.pixels.size() >= std::size_t{GRAPHICS_WIDTH} * GRAPHICS_HEIGHT;
    const int width = graphics ? GRAPHICS_WIDTH : TEXT_SCREEN_WIDTH;
    const int height = graphics ? GRAPHICS_HEIGHT : TEXT_SCREEN_HEIGHT;
    std::array<uint8_t, TEXT_SCREEN_WIDTH> textRow{};
    for (int y = 0; y < SHOT_HEIGHT; ++y) {
        const int sourceY = y * height / SHOT_HEIGHT;
        uint8_t* row = picture.data() + static_cast<std::ptrdiff_t>(y) * SHOT_WIDTH;
        if (!graphics && screen.text != nullptr)
            textScreenRow(*screen.text, sourceY, textRow);
        for (int x = 0; x < SHOT_WIDTH; ++x) {
            const int sourceX = x * width / SHOT_WIDTH;
            row[x] = graphics
                ? screen.pixels[static_cast<std::size_t>(sourceY) * GRAPHICS_WIDTH + static_cast<std::size_t>(sourceX)]
                : textRow[static_cast<std::size_t>(sourceX)];
        }
    }
    return picture;
}

bool writePicture(std::FILE* file, int width, int height, std::span<const uint8_t> picture, std::string& error)
{
    if (width <= 0 || height <= 0 ||
        picture.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "no picture of that size";
        return false;
    }
    // An indexed image with the palette as its colour map keeps the file small and exact.
    std::array<png_byte, std::size_t{256} * 3> colourMap{};
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb colour = vgaColour(static_cast<int>(i));
        colourMap[i * 3] = colour.r;
        colourMap[i * 3 + 1] = colour.g;
        colourMap[i * 3 + 2] = colour.b;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    if (png_image_write_to_stdio(&image, file, 0, picture.data(), width, colourMap.data()) == 0) {
        error = image.message;
        return false;
    }
    return true;
}

std::string screenshotName(const std::tm& when, int attempt)
{
    std::array<char, 64> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &when);
    std::string name = "brimfrost-" + std::string(stamp.data());
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name + ".png";
}

std::optional<std::string> saveScreenshot(const Screen& screen, const std::tm& when, std::string& error)
{
    std::FILE* file = nullptr;
    std::string name;
    for (int attempt = 1; attempt <= MOST_ATTEMPTS && file == nullptr; ++attempt) {
        name = screenshotName(when, attempt);
        // "x": never replace a file that is there.
        file = std::fopen(name.c_str(), "wbx");
        if (file == nullptr && errno != EEXIST) {
            error = name + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    if (file == nullptr) {
        error = name + ": taken, like every name before it";
        return std::nullopt;
    }

    const std::vector<uint8_t> picture = fourByThreePicture(screen);
    const bool written = writePicture(file, SHOT_WIDTH, SHOT_HEIGHT, picture, error);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = name + ": " + (written ? std::string(std::strerror(errno)) : error);
        std::remove(name.c_str());
        return std::nullopt;
    }
    return name;
}

}  // namespace bf
