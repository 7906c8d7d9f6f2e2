/*
 * Renders a single pixel row of the text console as colour indices, looking up each cell's glyph
 * as it goes.
 */
#include "machine/text_screen.h"

#include "machine/console_font.h"

#include <algorithm>

namespace bf {

void textScreenRow(const Console& text, int y, std::span<uint8_t, TEXT_SCREEN_WIDTH> row)
{
    std::fill(row.begin(), row.end(), TEXT_PAPER);
    const int cellRow = y / TEXT_GLYPH_HEIGHT;
    // Division truncates toward zero, so y = -5 gives cellRow 0; only the sign test rejects it.
    if (y < 0 || cellRow >= std::min(text.rows(), Console::MAX_ROWS))
        return;
    const auto line = static_cast<std::size_t>(y % TEXT_GLYPH_HEIGHT);
    const int columns = std::min(text.columns(), Console::MAX_COLUMNS);
    for (int column = 0; column < columns; ++column) {
        const auto character = static_cast<unsigned char>(text.cell(cellRow + 1, column + 1));
        const uint8_t bits = font8x16()[character][line];
        for (int x = 0; x < TEXT_GLYPH_WIDTH; ++x)
            if ((bits & (0x80 >> x)) != 0)
                row[static_cast<std::size_t>(column) * TEXT_GLYPH_WIDTH + static_cast<std::size_t>(x)] = TEXT_INK;
    }
}

}  // namespace bf
