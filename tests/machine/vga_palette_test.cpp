/*
 * Checks the palette's six-bit DAC values and their conversion to eight-bit colours, v x 255 / 63
 * rounded to nearest.
 */
#include "machine/vga_palette.h"

#include <gtest/gtest.h>

namespace bf {
namespace {

TEST(VgaPaletteTest, ScalesSixBitsToEightByRoundingToNearest)
{
    // 42 x 255 / 63 is exactly 170, where a plain shift by two bits would give 168.
    const Rgb blue = vgaColour(1);
    EXPECT_EQ(blue.r, 0);
    EXPECT_EQ(blue.g, 0);
    EXPECT_EQ(blue.b, 170);
    const Rgb lightBlue = vgaColour(9);  // 21, 21, 63
    EXPECT_EQ(lightBlue.r, 85);
    EXPECT_EQ(lightBlue.b, 255);
    const Rgb grey = vgaColour(17);  // 5, 5, 5: 20.24 rounds to 20
    EXPECT_EQ(grey.r, 20);
    const Rgb grey2 = vgaColour(28);  // 45: 182.14 rounds to 182
    EXPECT_EQ(grey2.g, 182);
}

TEST(VgaPaletteTest, KeyColoursOfTheGame)
{
    const auto& dac = vgaDacPalette();
    EXPECT_EQ(dac[0], (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(dac[4], (std::array<uint8_t, 3>{42, 0, 0}));
    EXPECT_EQ(dac[6], (std::array<uint8_t, 3>{42, 21, 0}));
    EXPECT_EQ(dac[15], (std::array<uint8_t, 3>{63, 63, 63}));
    EXPECT_EQ(dac[16], (std::array<uint8_t, 3>{0, 0, 0}));  // black, as the hidden texts need
    EXPECT_EQ(dac[255], (std::array<uint8_t, 3>{0, 0, 0}));
    // 63 is full scale for six bits; 64 would already convert to 259, more than a byte holds.
    for (const auto& entry : dac)
        for (const uint8_t value : entry)
            EXPECT_LE(value, 63);
}

}  // namespace
}  // namespace bf
