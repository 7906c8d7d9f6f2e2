/*
 * Makes a PNG of the screen: it is scaled to colour indices, encoded with the VGA palette and
 * handed to the output writer with a list of candidate names. A failed encoding returns before any
 * file is tried.
 */
#include "host/sdl/sdl_screenshot.h"

#include "host/files/png_image.h"
#include "machine/console.h"
#include "machine/text_screen.h"
#include "machine/vga_palette.h"

#include <array>

namespace bf {

namespace {

constexpr int GRAPHICS_WIDTH = 320;
constexpr int GRAPHICS_HEIGHT = 200;
constexpr int MOST_ATTEMPTS = 100;

}  // namespace

std::vector<uint8_t> fourByThreePicture(const Screen& screen)
{
    std::vector<uint8_t> picture(std::size_t{SHOT_WIDTH} * SHOT_HEIGHT);
    // Graphics mode with fewer than 64,000 pixels falls back to the text screen; without text
    // either, textRow stays zero and the picture is all index 0.
    const bool graphics = screen.graphicsMode && screen.pixels.size() >= std::size_t{GRAPHICS_WIDTH} * GRAPHICS_HEIGHT;
    const int width = graphics ? GRAPHICS_WIDTH : TEXT_SCREEN_WIDTH;
    const int height = graphics ? GRAPHICS_HEIGHT : TEXT_SCREEN_HEIGHT;
    std::array<uint8_t, TEXT_SCREEN_WIDTH> textRow{};
    for (int y = 0; y < SHOT_HEIGHT; ++y) {
        // Rounds down to a source row: with 200 rows, y 0 to 5 give row 0 and y 6 gives 6 * 200 /
        // 1200 = 1. Text columns (640 into 1600) come out alternately 3 and 2 pixels wide.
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

bool picturePng(int width, int height, std::span<const uint8_t> picture, std::vector<uint8_t>& png, std::string& error)
{
    return encodePng(width, height, picture, vgaColourBytes(), png, error);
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

std::optional<std::string> saveScreenshot(
    const Screen& screen, const std::tm& when, std::string& error, OutputChannel& channel)
{
    std::vector<uint8_t> png;
    if (!picturePng(SHOT_WIDTH, SHOT_HEIGHT, fourByThreePicture(screen), png, error))
        return std::nullopt;
    std::vector<std::string> names;
    for (int attempt = 1; attempt <= MOST_ATTEMPTS; ++attempt)
        names.push_back(screenshotName(when, attempt));
    // The writer gets all the names at once and answers with the index of the one it used, which
    // the return below turns back into a name.
    const auto taken = writeNewOutputFile(names, png, error, channel);
    if (!taken)
        return std::nullopt;
    return names[*taken];
}

}  // namespace bf
