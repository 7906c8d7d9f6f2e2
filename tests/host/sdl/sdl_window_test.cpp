// Where the picture goes in the window, and what reaches the window's pixels, drawn by SDL's
// software renderer on its dummy video driver.
#include "host/sdl/sdl_window.h"

#include "host/sdl/sdl_timeline.h"

#include "machine/console.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace bf {
namespace {

struct LayoutCase {
    Scaling scaling;
    int sourceWidth, sourceHeight;
    int outputWidth, outputHeight;
    PictureLayout layout;
};

TEST(SdlWindowTest, ThePictureKeepsFourByThreeWithBlackBars)
{
    const LayoutCase cases[] = {
        // sharp: whole multiples first (3 x 3 into 960 x 600), then smoothly to the 4:3 area.
        {Scaling::sharp, 320, 200, 960, 720, {{0, 0, 960, 720}, 960, 600}},
        {Scaling::sharp, 320, 200, 1920, 1080, {{240, 0, 1440, 1080}, 1280, 1000}},
        {Scaling::sharp, 320, 200, 1600, 1200, {{0, 0, 1600, 1200}, 1600, 1200}},
        {Scaling::sharp, 320, 200, 320, 240, {{0, 0, 320, 240}, 320, 200}},
        {Scaling::sharp, 640, 400, 960, 720, {{0, 0, 960, 720}, 640, 400}},
        {Scaling::sharp, 320, 200, 1000, 400, {{233, 0, 533, 400}, 320, 400}},
        // integer: every pixel the same whole block, as near 4:3 as blocks give (1 x 1, 2 x 2,
        // 3 x 4, 4 x 5, 5 x 6, ...).
        {Scaling::integer, 320, 200, 960, 720, {{160, 160, 640, 400}, 320, 200}},
        {Scaling::integer, 320, 200, 960, 800, {{0, 0, 960, 800}, 320, 200}},
        {Scaling::integer, 320, 200, 1920, 1080, {{320, 40, 1280, 1000}, 320, 200}},
        {Scaling::integer, 320, 200, 1600, 1200, {{0, 0, 1600, 1200}, 320, 200}},
        {Scaling::integer, 320, 200, 320, 240, {{0, 20, 320, 200}, 320, 200}},
        {Scaling::integer, 640, 400, 960, 720, {{160, 160, 640, 400}, 640, 400}},
        // a window too small for one block a pixel takes the plain 4:3 area
        {Scaling::integer, 640, 400, 320, 240, {{0, 0, 320, 240}, 640, 400}},
        // nearest: straight to the 4:3 area
        {Scaling::nearest, 320, 200, 960, 720, {{0, 0, 960, 720}, 320, 200}},
        {Scaling::nearest, 320, 200, 1920, 1080, {{240, 0, 1440, 1080}, 320, 200}},
        {Scaling::nearest, 320, 200, 800, 1000, {{0, 200, 800, 600}, 320, 200}},
    };
    for (const LayoutCase& c : cases) {
        const PictureLayout layout =
            pictureLayout(c.scaling, c.sourceWidth, c.sourceHeight, c.outputWidth, c.outputHeight);
        EXPECT_EQ(layout, c.layout) << int(c.scaling) << ": " << c.sourceWidth << " x " << c.sourceHeight << " in "
                                    << c.outputWidth << " x " << c.outputHeight << " gives " << layout.area.x << ","
                                    << layout.area.y << " " << layout.area.width << " x " << layout.area.height
                                    << ", enlarged " << layout.enlargedWidth << " x " << layout.enlargedHeight;
    }
}

struct StartingSizeCase {
    Scaling scaling;
    int scale;
    int width, height;
};

// At integer scaling the window starts tall enough for scale x rowsForColumns(scale) blocks, so
// that the default scale shows 3 x 4 blocks rather than 2 x 2 in a window too short for 3 x 4.
TEST(SdlWindowTest, TheWindowStartsWithRoomForWholeBlocksAtIntegerScaling)
{
    const StartingSizeCase cases[] = {
        {Scaling::sharp, 3, 960, 720},
        {Scaling::nearest, 3, 960, 720},
        {Scaling::sharp, 1, 320, 240},
        {Scaling::integer, 1, 320, 240},
        {Scaling::integer, 2, 640, 480},
        {Scaling::integer, 3, 960, 800},
        {Scaling::integer, 4, 1280, 1000},
        {Scaling::integer, 5, 1600, 1200},
    };
    for (const StartingSizeCase& c : cases) {
        const Area size = startingSize(c.scaling, c.scale);
        EXPECT_EQ(size, (Area{0, 0, c.width, c.height}))
            << int(c.scaling) << " at " << c.scale << " gives " << size.width << " x " << size.height;
        // Its picture is then the whole blocks of the scale asked for.
        if (c.scaling == Scaling::integer) {
            EXPECT_EQ(pictureLayout(c.scaling, 320, 200, size.width, size.height).area.width, 320 * c.scale);
        }
    }
}

TEST(SdlWindowTest, ScalingModesByName)
{
    EXPECT_EQ(scalingByName("sharp"), Scaling::sharp);
    EXPECT_EQ(scalingByName("integer"), Scaling::integer);
    EXPECT_EQ(scalingByName("nearest"), Scaling::nearest);
    EXPECT_EQ(scalingByName("Sharp"), std::nullopt);
    EXPECT_EQ(scalingByName(""), std::nullopt);
}

class SdlWindowPixelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    // The window's pixels after showing `video` (ARGB, the renderer's output size).
    std::vector<uint32_t> shown(SdlWindow& window, const std::vector<uint8_t>& video, int& width, int& height)
    {
        const Console text;
        window.show(Screen{true, video, &text});
        SDL_GetRendererOutputSize(window.renderer(), &width, &height);
        std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        EXPECT_EQ(
            SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4), 0)
            << SDL_GetError();
        return pixels;
    }
};

// A chequer of single pixels: a 640 x 480 window holds whole blocks of 2 x 2, and in integer
// scaling every pixel is exactly such a block, amid black bars. (At scale 3 the window would
// start at 960 x 800 for 3 x 4 blocks, taller than the dummy driver's display.)
TEST_F(SdlWindowPixelsTest, IntegerScalingMakesEveryPixelTheSameBlock)
{
    std::string whyNot;
    WindowSettings settings;
    settings.scaling = Scaling::integer;
    settings.scale = 2;
    auto window = SdlWindow::open(settings, whyNot);
    ASSERT_TRUE(window) << whyNot;
    std::vector<uint8_t> video(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            video[static_cast<std::size_t>(y * 320 + x)] = (x + y) % 2 == 0 ? 15 : 4;
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = shown(*window, video, width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    const PictureLayout layout = pictureLayout(Scaling::integer, 320, 200, width, height);
    const int blockWidth = layout.area.width / 320;
    const int blockHeight = layout.area.height / 200;
    ASSERT_EQ(blockWidth, 2);
    ASSERT_EQ(blockHeight, 2);
    const uint32_t white = 0xFFFFFFFF;
    const uint32_t red = 0xFFAA0000;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[static_cast<std::size_t>(y * width + x)];
            const int sourceX = (x - layout.area.x) / blockWidth;
            const int sourceY = (y - layout.area.y) / blockHeight;
            const bool inside = x >= layout.area.x && y >= layout.area.y && x < layout.area.x + layout.area.width &&
                y < layout.area.y + layout.area.height;
            const uint32_t expected = !inside ? 0xFF000000 : (sourceX + sourceY) % 2 == 0 ? white : red;
            ASSERT_EQ(pixel, expected) << x << ", " << y;
        }
    }
}

// Sharp scaling of 320 x 200 into 960 x 720: 3 x 3 blocks smoothed to 3 x 3.6, so a pixel row
// is 3 or 4 screen rows of its own colour, with at most one blended row between two.
TEST_F(SdlWindowPixelsTest, SharpScalingKeepsPixelsOneSizeWithinAScreenPixel)
{
    std::string whyNot;
    auto window = SdlWindow::open(WindowSettings{}, whyNot);
    ASSERT_TRUE(window) << whyNot;
    std::vector<uint8_t> video(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            video[static_cast<std::size_t>(y * 320 + x)] = y % 2 == 0 ? 15 : 0;
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = shown(*window, video, width, height);
    ASSERT_EQ(height, 720);
    // Down one column: runs of pure white and pure black rows, blends between.
    int run = 0;
    uint32_t runColour = 0;
    int shortest = height;
    int longest = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t pixel = pixels[static_cast<std::size_t>(y * width + width / 2)];
        const bool pure = pixel == 0xFFFFFFFF || pixel == 0xFF000000;
        if (pure && pixel == runColour) {
            ++run;
            continue;
        }
        if (run > 0 && y - run > 0) {
            shortest = std::min(shortest, run);
            longest = std::max(longest, run);
        }
        run = pure ? 1 : 0;
        runColour = pixel;
    }
    EXPECT_GE(shortest, 2);
    EXPECT_LE(longest, 4);
}

// A replay's timeline is drawn in the bar below integer scaling's picture, light for the half
// played and dark for the rest, and every pixel of the picture stays as it was.
TEST_F(SdlWindowPixelsTest, TheTimelineIsDrawnBelowThePictureAndNeverOverIt)
{
    std::string whyNot;
    WindowSettings settings;
    settings.scaling = Scaling::integer;
    auto window = SdlWindow::open(settings, whyNot);
    ASSERT_TRUE(window) << whyNot;
    const std::vector<uint8_t> video(320 * 200, 15);
    window->showTimeline(0.5);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = shown(*window, video, width, height);
    const Area picture = pictureLayout(Scaling::integer, 320, 200, width, height).area;
    const std::optional<TimelineBars> bars = timelineBars(picture, width, height, 0.5);
    ASSERT_TRUE(bars);
    auto inside = [](const Area& area, int x, int y) {
        return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t expected = inside(picture, x, y) ? 0xFFFFFFFF
                : inside(bars->done, x, y)                  ? 0xFFAAAAAA
                : inside(bars->track, x, y)                 ? 0xFF404040
                                                            : 0xFF000000;
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], expected) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace bf
