#include "machine/console_font.h"

#include <gtest/gtest.h>

#include <bit>

namespace bf {
namespace {

int setPixels(const auto& glyph)
{
    int count = 0;
    for (const uint8_t row : glyph)
        count += std::popcount(row);
    return count;
}

TEST(ConsoleFontTest, PrintableCharactersAndTheCodePageSymbolsHaveGlyphs)
{
    for (int code = 1; code < 256; ++code) {
        if (code == ' ' || code == 0xFF)
            continue;  // blanks in code page 437
        EXPECT_GT(setPixels(font8x8()[static_cast<std::size_t>(code)]), 0) << code;
        EXPECT_GT(setPixels(font8x16()[static_cast<std::size_t>(code)]), 0) << code;
    }
    EXPECT_EQ(setPixels(font8x8()[' ']), 0);
    EXPECT_EQ(setPixels(font8x8()[0]), 0);
}

TEST(ConsoleFontTest, GlyphsStandInCodePageOrder)
{
    // The heart is code 3; its 8 x 8 glyph has the two lobes on top and a point below.
    const auto& heart = font8x8()[3];
    EXPECT_EQ(heart[0], 0x6C);
    EXPECT_EQ(heart[6], 0x10);
    // A full block (0xDB) is all ink; the left half block (0xDD) the left four columns.
    for (const uint8_t row : font8x8()[0xDB])
        EXPECT_EQ(row, 0xFF);
    for (const uint8_t row : font8x16()[0xDD])
        EXPECT_EQ(row, 0xF0);
    // Distinct letters have distinct shapes.
    EXPECT_NE(font8x8()['A'], font8x8()['B']);
    EXPECT_NE(font8x8()['l'], font8x8()['1']);
}

}  // namespace
}  // namespace bf
