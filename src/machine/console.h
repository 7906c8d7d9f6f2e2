// The text console every backend shares: cursor, printing with the three line endings, print
// zones, wrapping, "#" number formats, text colour, clear screen and pixel read-back.
//
// In text mode it keeps a character screen (80 x 25 by default). In the graphics mode it draws
// 8 x 8 glyphs into the 320 x 200 video memory on a 40 x 25 grid and remembers which character
// each cell shows, so that a headless run can report the text on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bf {

// What follows a printed text: nothing (the cursor stays right behind it), a line end, or an
// advance to the next print zone.
enum class LineEnd { stay, newLine, nextZone };

class Console {
public:
    static constexpr int MAX_COLUMNS = 80;
    static constexpr int MAX_ROWS = 25;
    static constexpr int ZONE_WIDTH = 14;

    // The text screen the program starts in: cleared, cursor at row 1, column 1.
    explicit Console(int columns = 80, int rows = 25);

    // Switches to the graphics mode's 40 x 25 cells drawn into video (64,000 bytes, one per
    // pixel). The caller has cleared the video memory; the character grid is cleared here.
    void enterGraphicsMode(std::span<uint8_t> video);
    bool graphicsMode() const { return !video_.empty(); }

    void clearScreen();                // cursor to row 1, column 1
    void locate(int row, int column);  // both counted from 1
    void setColour(int colour) { colour_ = colour; }
    int colour() const { return colour_; }

    void print(std::string_view text, LineEnd end);
    // Prints value through format: a run of "#" is a right-aligned field of that width, padded
    // with blanks; a value too wide for its field is printed whole with "%" in front; every other
    // character of the format is printed as it stands.
    void printNumber(std::string_view format, int32_t value, LineEnd end);

    // Colour index of graphics pixel (x, y); 0 outside the screen or in text mode.
    int readPixel(int x, int y) const;

    // The character of cell (row, column), both from 1; a space where nothing was printed.
    char cell(int row, int column) const;
    // Row r (from 1) of the screen as text, one character a column.
    std::string rowText(int row) const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int cursorRow() const { return row_ + 1; }
    int cursorColumn() const { return column_ + 1; }

    // The video bytes from firstByte on, count of them, were overwritten by something other than
    // text: the cells they touch no longer show a character. Nothing is done for the rows that
    // show none, as the view's rows during play.
    void forgetCells(std::size_t firstByte, std::size_t count);

private:
    void putCharacter(unsigned char c);
    void newLine();
    void scrollUp();
    void drawCell(int row, int column);

    int columns_;
    int rows_;
    int row_ = 0;     // from 0
    int column_ = 0;  // from 0
    int colour_ = 7;
    std::span<uint8_t> video_;
    std::array<std::array<char, MAX_COLUMNS>, MAX_ROWS> cells_{};
    // Bit r is set where row r (from 0) may show a character other than a space.
    uint32_t rowsWithText_ = 0;
    static_assert(MAX_ROWS <= 32);
};

}  // namespace bf
