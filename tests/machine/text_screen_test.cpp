/*
 * Checks textScreenRow one pixel row at a time against the font's own bits, with a single glyph in
 * the console's last cell so that a wrong row or column offset shows.
 */
#include "machine/text_screen.h"

#include "machine/console_font.h"

#include <gtest/gtest.h>

#include <array>

namespace bf {
namespace {

TEST(TextScreen, EachCellIsItsGlyphInGreyOnBlackAndTheRestIsPaper)
{
    Console text(40, 2);
    text.locate(2, 40);
    text.print("A", LineEnd::stay);
    std::array<uint8_t, TEXT_SCREEN_WIDTH> row{};
    for (int line = 0; line < TEXT_GLYPH_HEIGHT; ++line) {
        textScreenRow(text, TEXT_GLYPH_HEIGHT + line, row);
        const uint8_t bits = font8x16()['A'][static_cast<std::size_t>(line)];
        for (int x = 0; x < TEXT_SCREEN_WIDTH; ++x) {
            // Column 40 starts at x = 39 x 8 = 312, whose pixel is bit 0x80; x = 319 is bit 0x01.
            const bool inked = x >= 39 * 8 && x < 40 * 8 && (bits & (0x80 >> (x - 39 * 8))) != 0;
            ASSERT_EQ(row[static_cast<std::size_t>(x)], inked ? TEXT_INK : TEXT_PAPER)
                << "line " << line << ", x " << x;
        }
    }
    // Rows past the console's two, and past the screen, are paper.
    for (int y : {2 * TEXT_GLYPH_HEIGHT, TEXT_SCREEN_HEIGHT - 1, TEXT_SCREEN_HEIGHT}) {
        // The filler shows up a call that returns without writing the row.
        row.fill(99);
        textScreenRow(text, y, row);
        for (const uint8_t index : row)
            ASSERT_EQ(index, TEXT_PAPER) << "y " << y;
    }
}

}  // namespace
}  // namespace bf
