#include "machine/console.h"

#include "core/numbers.h"
#include "machine/console_font.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace bf {
namespace {

std::string trimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A heading of three texts with zone advances: 7, 12 and 19 characters.
void printHeading(Console& console)
{
    console.print("Harbour", LineEnd::nextZone);
    console.print("By A. Writer", LineEnd::nextZone);
    console.print("Second Printing 2.0", LineEnd::newLine);
}

TEST(ConsoleTextTest, ZonesOnAnEightyColumnScreen)
{
    Console console;
    printHeading(console);
    const std::string line = console.rowText(1);
    EXPECT_EQ(line.find("Harbour"), 0u);
    EXPECT_EQ(line.find("By A. Writer"), 14u);
    EXPECT_EQ(line.find("Second Printing 2.0"), 28u);
    EXPECT_EQ(console.cursorRow(), 2);
    EXPECT_EQ(console.cursorColumn(), 1);

    // A text that ends exactly on a zone start still moves on to the next zone.
    Console exact;
    exact.print(std::string(14, 'z'), LineEnd::nextZone);
    exact.print("next", LineEnd::stay);
    EXPECT_EQ(exact.rowText(1).find("next"), 28u);
}

TEST(ConsoleTextTest, ZonesAndWrappingOnAFortyColumnScreen)
{
    Console console(40, 25);
    printHeading(console);
    // The third zone would end past column 40: a new line instead.
    EXPECT_EQ(trimmed(console.rowText(1)), "Harbour       By A. Writer");
    EXPECT_EQ(trimmed(console.rowText(2)), "Second Printing 2.0");

    // A line longer than the screen starts at column 0 and wraps at the right edge.
    console.print("The quick brown fox jumps over the lazy dog, twice over.", LineEnd::newLine);
    EXPECT_EQ(console.rowText(3), "The quick brown fox jumps over the lazy ");
    EXPECT_EQ(trimmed(console.rowText(4)), "dog, twice over.");
    EXPECT_EQ(console.cursorRow(), 5);
}

TEST(ConsoleTextTest, ATextThatDoesNotFitStartsTheNextLine)
{
    Console console(40, 25);
    console.print("abcdefghij", LineEnd::stay);
    console.print(std::string(31, 'x'), LineEnd::stay);  // 30 columns are left
    EXPECT_EQ(trimmed(console.rowText(1)), "abcdefghij");
    EXPECT_EQ(trimmed(console.rowText(2)), std::string(31, 'x'));

    // A text that exactly fills the rest of the line stays on it; the next text wraps.
    Console exact(40, 25);
    exact.print(std::string(10, 'a'), LineEnd::stay);
    exact.print(std::string(30, 'b'), LineEnd::stay);
    EXPECT_EQ(exact.rowText(1), std::string(10, 'a').append(30, 'b'));
    exact.print("c", LineEnd::stay);
    EXPECT_EQ(trimmed(exact.rowText(2)), "c");

    // A line end after a full line makes just one line break.
    Console full(40, 25);
    full.print(std::string(40, 'f'), LineEnd::newLine);
    full.print("next", LineEnd::newLine);
    EXPECT_EQ(trimmed(full.rowText(2)), "next");
}

TEST(ConsoleTextTest, ZoneAdvanceFromAZoneStartMovesAWholeZone)
{
    Console console;
    console.locate(1, 15);  // column 14 counted from 0, a zone start
    console.print("", LineEnd::nextZone);
    EXPECT_EQ(console.cursorColumn(), 29);
    // From column 66 the next zone (70) would not fit a whole zone: a new line instead.
    console.locate(1, 67);
    console.print("", LineEnd::nextZone);
    EXPECT_EQ(console.cursorRow(), 2);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(ConsoleTextTest, TwentyThreeLinesFitAndLeaveTheCursorOnTheNext)
{
    Console console;
    printHeading(console);
    // Empty lines, short ones, one with a trailing blank, and one of 79 characters: none wraps.
    for (int line = 2; line <= 23; ++line) {
        std::string text;
        if (line % 4 == 1)
            text = "";
        else if (line == 7)
            text = std::string(79, 'w');
        else
            text = "line " + std::to_string(line) + (line % 3 == 0 ? " " : "");
        console.print(text, LineEnd::newLine);
    }
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_EQ(trimmed(console.rowText(7)), std::string(79, 'w'));
    EXPECT_EQ(console.rowText(6).substr(0, 8), "line 6  ");
    EXPECT_EQ(trimmed(console.rowText(23)), "line 23");
    EXPECT_EQ(trimmed(console.rowText(5)), "");
}

TEST(ConsoleTextTest, ALineEndOnTheLastRowScrolls)
{
    Console console(40, 3);
    console.print("one", LineEnd::newLine);
    console.print("two", LineEnd::newLine);
    console.print("three", LineEnd::newLine);
    EXPECT_EQ(trimmed(console.rowText(1)), "two");
    EXPECT_EQ(trimmed(console.rowText(2)), "three");
    EXPECT_EQ(trimmed(console.rowText(3)), "");
    EXPECT_EQ(console.cursorRow(), 3);
}

TEST(ConsoleTextTest, ClearScreenAndLocate)
{
    Console console;
    console.print("text", LineEnd::stay);
    console.clearScreen();
    EXPECT_EQ(trimmed(console.rowText(1)), "");
    EXPECT_EQ(console.cursorRow(), 1);
    EXPECT_EQ(console.cursorColumn(), 1);
    console.locate(25, 80);
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 80);
    EXPECT_THROW(console.locate(26, 1), RunError);
    EXPECT_THROW(console.locate(1, 0), RunError);
}

TEST(ConsoleTextTest, NumberFormats)
{
    struct Case {
        const char* format;
        int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {"### fps", 5, "  5 fps"}, {"### fps", 70, " 70 fps"}, {" ###", 35, "  35"}, {" ammo ### ", 0, " ammo   0 "},
        {" ammo ### ", 123, " ammo 123 "}, {"###", 1000, "%1000"}, {"###", -5, " -5"}, {"###", -99, "-99"},
        {"###", -100, "%-100"}, {"### fps", 12345, "%12345 fps"}, {"#", 7, "7"},
        {"a ## b ## c", 4, "a  4 b "},  // one value, one field
    };
    for (const Case& c : cases) {
        Console console;
        console.printNumber(c.format, c.value, LineEnd::stay);
        EXPECT_EQ(trimmed(console.rowText(1)), trimmed(c.text)) << c.format << " " << c.value;
        EXPECT_EQ(console.cursorColumn(), static_cast<int>(std::string(c.text).size()) + 1)
            << c.format << " " << c.value;
    }
}

class ConsoleGraphicsTest : public ::testing::Test {
protected:
    ConsoleGraphicsTest() { console.enterGraphicsMode(video); }

    // True where the 8 x 8 glyph of character has ink at (x, y).
    static bool ink(unsigned char character, int x, int y)
    {
        return (font8x8()[character][static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
    }

    std::array<uint8_t, 64000> video{};
    Console console;
};

TEST_F(ConsoleGraphicsTest, FortyByTwentyFiveCellsOfGlyphs)
{
    EXPECT_EQ(console.columns(), 40);
    EXPECT_EQ(console.rows(), 25);
    EXPECT_TRUE(console.graphicsMode());

    console.setColour(16);
    console.locate(2, 3);
    console.print("A", LineEnd::stay);
    // The cell of row 2, column 3 covers pixels x 16..23, y 8..15.
    int inked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int expected = ink('A', x, y) ? 16 : 0;
            EXPECT_EQ(console.readPixel(16 + x, 8 + y), expected) << x << "," << y;
            inked += expected != 0;
        }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(console.cell(2, 3), 'A');
    EXPECT_EQ(console.cell(2, 4), ' ');
    EXPECT_EQ(console.readPixel(-1, 0), 0);
    EXPECT_EQ(console.readPixel(320, 0), 0);
    EXPECT_EQ(console.readPixel(0, 200), 0);
}

TEST_F(ConsoleGraphicsTest, EachCellIsDrawnWholeOverWhatWasThere)
{
    video.fill(9);
    console.setColour(15);
    console.print(std::string(1, '\x03'), LineEnd::stay);  // the heart
    int inked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(console.readPixel(x, y), ink(3, x, y) ? 15 : 0);
            inked += ink(3, x, y);
        }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(console.readPixel(8, 0), 9);  // the next cell is untouched
    EXPECT_EQ(console.cell(1, 1), '\x03');
}

TEST_F(ConsoleGraphicsTest, ScrollingMovesThePictureUpByOneTextLine)
{
    console.setColour(15);
    console.locate(25, 1);
    console.print("X", LineEnd::stay);
    video[199 * 320 + 300] = 7;
    console.print("", LineEnd::newLine);
    EXPECT_EQ(console.cell(24, 1), 'X');
    EXPECT_EQ(console.cell(25, 1), ' ');
    EXPECT_EQ(video[191 * 320 + 300], 7);
    for (int y = 192; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(console.readPixel(x, y), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(console.readPixel(x, 184 + y), ink('X', x, y) ? 15 : 0);
}

TEST_F(ConsoleGraphicsTest, ForgetCellsClearsTheCellsAByteRangeTouches)
{
    for (int row = 1; row <= 25; ++row) {
        console.locate(row, 1);
        console.print(std::string(40, '#'), LineEnd::stay);
    }
    // Screen rows 8 to 199, as the frame copy writes them: text rows 2 to 25.
    console.forgetCells(2560, 61440);
    EXPECT_EQ(console.rowText(1), std::string(40, '#'));
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(console.rowText(row), std::string(40, ' ')) << row;

    // Ten bytes of pixel row 0 from x = 20 touch cells 3 and 4 of text row 1 only.
    console.locate(1, 1);
    console.print(std::string(40, '#'), LineEnd::stay);
    console.forgetCells(20, 10);
    EXPECT_EQ(console.rowText(1), "##  " + std::string(36, '#'));

    // A range from the end of pixel row 7 into pixel row 8 touches the last cell of text row 1
    // and the first of text row 2.
    console.locate(2, 1);
    console.print(std::string(40, '#'), LineEnd::stay);
    console.forgetCells(7 * 320 + 316, 8);
    EXPECT_EQ(console.cell(1, 39), '#');
    EXPECT_EQ(console.cell(1, 40), ' ');
    EXPECT_EQ(console.cell(2, 1), ' ');
    EXPECT_EQ(console.cell(2, 2), '#');

    console.forgetCells(63990, 1000);  // clamped to the screen
    console.forgetCells(64000, 10);
}

// Text printed, scrolled, partly forgotten and printed again: every later forgetting still finds
// each character wherever it has come to stand, and leaves the rest.
TEST_F(ConsoleGraphicsTest, ForgetCellsFindsTextWhereverPrintingAndScrollingLeftIt)
{
    struct Case {
        const char* name;
        int printRow;           // "AB" printed at column 3 of this row, from 1
        int scrolls;            // then this many line ends on the last row
        std::size_t firstByte;  // then a first forgetting
        std::size_t count;
        int reprintRow;                 // then "CD" printed at column 6 of this row (0: none)
        int forgetRow;                  // then every byte of this text row forgotten
        std::vector<std::string> rows;  // then every row that shows text, as "ROW:text"
    };
    const auto rowBytes = [](int row) { return static_cast<std::size_t>(row - 1) * 2560; };
    const std::vector<Case> cases = {
        {"printedOnly", 5, 0, 0, 0, 0, 5, {}},
        {"scrolledUpOneRow", 25, 1, 0, 0, 0, 24, {}},
        {"scrolledPastTheRowForgotten", 25, 1, 0, 0, 0, 25, {"24:  AB"}},
        {"scrolledOffTheTop", 1, 25, 0, 0, 0, 1, {}},
        {"halfForgottenThenRest", 7, 0, rowBytes(7) + 16, 8, 0, 7, {}},
        {"halfForgottenKeepsTheOther", 7, 0, rowBytes(7) + 16, 8, 0, 8, {"7:   B"}},
        {"wholeRowForgottenThenPrinted", 9, 0, rowBytes(9), 2560, 9, 9, {}},
        {"forgottenRowPrintedAgain", 9, 0, rowBytes(9), 320, 9, 10, {"9:     CD"}},
        {"aPixelRowForgetsTheTextRow", 3, 0, rowBytes(3) + 320 * 7, 320, 3, 4, {"3:     CD"}},
    };
    for (const Case& c : cases) {
        console.clearScreen();
        console.locate(c.printRow, 3);
        console.print("AB", LineEnd::stay);
        for (int s = 0; s < c.scrolls; ++s) {
            console.locate(25, 1);
            console.print("", LineEnd::newLine);
        }
        console.forgetCells(c.firstByte, c.count);
        if (c.reprintRow != 0) {
            console.locate(c.reprintRow, 6);
            console.print("CD", LineEnd::stay);
        }
        console.forgetCells(rowBytes(c.forgetRow), 2560);
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) {
            std::string text = console.rowText(row);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty())
                rows.push_back(std::to_string(row).append(":").append(text));
        }
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST_F(ConsoleGraphicsTest, ClearScreenClearsVideoAndCells)
{
    console.print("abc", LineEnd::stay);
    console.clearScreen();
    for (const uint8_t pixel : video)
        ASSERT_EQ(pixel, 0);
    EXPECT_EQ(console.cell(1, 1), ' ');
}

TEST(ConsoleTextModeTest, ReadPixelIsZeroInTextMode)
{
    Console console;
    console.print("abc", LineEnd::stay);
    EXPECT_EQ(console.readPixel(0, 0), 0);
    EXPECT_FALSE(console.graphicsMode());
}

}  // namespace
}  // namespace bf
