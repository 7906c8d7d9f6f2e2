/*
 * Checks the PNG encoder by decoding its output with libpng and comparing each pixel with the
 * colour its index stands for, and checks that sizes the picture cannot fill are refused.
 */
#include "host/files/png_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <vector>

namespace bf {
namespace {

// Each index's colour: (i, 255 - i, i / 2).
std::array<uint8_t, 768> testColours()
{
    // Index 200, for one, becomes (200, 55, 100), so swapped channels or a shifted index would
    // show.
    std::array<uint8_t, 768> colours{};
    for (std::size_t i = 0; i < 256; ++i) {
        colours[i * 3] = static_cast<uint8_t>(i);
        colours[i * 3 + 1] = static_cast<uint8_t>(255 - i);
        colours[i * 3 + 2] = static_cast<uint8_t>(i / 2);
    }
    return colours;
}

TEST(PngImageTest, ReadsBackAsTheColoursOfItsIndices)
{
    const std::vector<uint8_t> picture = {0, 1, 2, 200, 254, 255};
    const auto colours = testColours();
    std::vector<uint8_t> png;
    std::string problem;
    ASSERT_TRUE(encodePng(3, 2, picture, colours, png, problem)) << problem;

    png_image image{};
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0) << image.message;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
    // The stored format was checked for a palette just above; asking for RGB now makes libpng look
    // the colours up itself.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    for (std::size_t p = 0; p < picture.size(); ++p)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(rgb[p * 3 + c], colours[picture[p] * 3 + c]) << p << ", " << c;
}

TEST(PngImageTest, APictureSmallerThanItsSizeIsRefused)
{
    // One byte short of the 3 x 2 = 6 needed.
    const std::vector<uint8_t> picture(5);
    std::vector<uint8_t> png;
    std::string problem;
    EXPECT_FALSE(encodePng(3, 2, picture, testColours(), png, problem));
    EXPECT_EQ(problem, "no picture of 3 x 2");
    // A width of 0 is refused too, although the picture has more than the 0 bytes it would need.
    EXPECT_FALSE(encodePng(0, 2, picture, testColours(), png, problem));
    EXPECT_TRUE(png.empty());
}

}  // namespace
}  // namespace bf
