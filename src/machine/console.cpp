#include "machine/console.h"

#include "core/numbers.h"
#include "machine/console_font.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace bf {

namespace {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr std::size_t SCREEN_BYTES = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;
constexpr int GRAPHICS_COLUMNS = 40;
constexpr int GRAPHICS_ROWS = 25;
constexpr int CELL_SIZE = 8;

}  // namespace

Console::Console(int columns, int rows) : columns_(columns), rows_(rows)
{
    if (columns < 1 || columns > MAX_COLUMNS || rows < 1 || rows > MAX_ROWS)
        throw std::invalid_argument("console: screen size out of range");
    clearScreen();
}

void Console::enterGraphicsMode(std::span<uint8_t> video)
{
    if (video.size() != SCREEN_BYTES)
        throw std::invalid_argument("console: video memory must hold 320 x 200 bytes");
    video_ = video;
    columns_ = GRAPHICS_COLUMNS;
    rows_ = GRAPHICS_ROWS;
    for (auto& line : cells_)
        line.fill(' ');
    rowsWithText_ = 0;
    row_ = 0;
    column_ = 0;
}

void Console::clearScreen()
{
    for (auto& line : cells_)
        line.fill(' ');
    rowsWithText_ = 0;
    std::fill(video_.begin(), video_.end(), uint8_t{0});
    row_ = 0;
    column_ = 0;
}

void Console::locate(int row, int column)
{
    // As on the machine, a position off the screen is a bad argument, an execution error.
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        raiseRunError("Illegal function call");
    row_ = row - 1;
    column_ = column - 1;
}

void Console::print(std::string_view text, LineEnd end)
{
    // A text that does not fit into the rest of the line starts on the next one, unless the
    // cursor already stands at the start of a line; a text longer than a line then wraps.
    const auto length = static_cast<int>(std::min<std::size_t>(text.size(), MAX_COLUMNS + 1));
    if (column_ != 0 && columns_ - column_ < length)
        newLine();
    for (const char c : text)
        putCharacter(static_cast<unsigned char>(c));

    switch (end) {
    case LineEnd::stay: break;
    case LineEnd::newLine: newLine(); break;
    case LineEnd::nextZone: {
        const int zone = (column_ / ZONE_WIDTH + 1) * ZONE_WIDTH;
        if (zone + ZONE_WIDTH <= columns_) {
            while (column_ < zone)
                putCharacter(' ');
        } else {
            newLine();
        }
        break;
    }
    }
}

void Console::printNumber(std::string_view format, int32_t value, LineEnd end)
{
    // The format holds one value: its first run of "#" is the field. Printing stops where a
    // second field would need a second value. Built in a fixed buffer: the status line is
    // printed this way during play.
    std::array<char, std::size_t{MAX_COLUMNS} * MAX_ROWS> text{};
    std::size_t length = 0;
    auto put = [&](char c) {
        if (length < text.size())
            text[length++] = c;
    };
    std::size_t i = 0;
    while (i < format.size() && format[i] != '#')
        put(format[i++]);
    if (i < format.size()) {
        std::size_t width = 0;
        for (; i < format.size() && format[i] == '#'; ++i)
            ++width;
        std::array<char, 12> digits{};
        const auto [digitsEnd, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        const auto count = static_cast<std::size_t>(digitsEnd - digits.data());
        if (count > width)
            put('%');
        for (std::size_t pad = count; pad < width; ++pad)
            put(' ');
        for (std::size_t d = 0; d < count; ++d)
            put(digits[d]);
        while (i < format.size() && format[i] != '#')
            put(format[i++]);
    }
    print(std::string_view(text.data(), length), end);
}

int Console::readPixel(int x, int y) const
{
    if (!graphicsMode() || x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT)
        return 0;
    return video_[static_cast<std::size_t>(y) * SCREEN_WIDTH + static_cast<std::size_t>(x)];
}

char Console::cell(int row, int column) const
{
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        return ' ';
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string Console::rowText(int row) const
{
    if (row < 1 || row > rows_)
        throw std::out_of_range("console: no such row");
    const auto& line = cells_[static_cast<std::size_t>(row - 1)];
    return std::string(line.begin(), line.begin() + columns_);
}

void Console::forgetCells(std::size_t firstByte, std::size_t count)
{
    if (!graphicsMode() || count == 0 || firstByte >= SCREEN_BYTES)
        return;
    const std::size_t lastByte = std::min(firstByte + count, SCREEN_BYTES) - 1;
    const std::size_t firstRow = firstByte / SCREEN_WIDTH;
    const std::size_t lastRow = lastByte / SCREEN_WIDTH;
    const auto rowBit = [](std::size_t y) { return uint32_t{1} << (y / CELL_SIZE); };
    // The text rows from firstRow's to lastRow's.
    const uint32_t touched = (rowBit(lastRow) << 1) - rowBit(firstRow);
    if ((rowsWithText_ & touched) == 0)
        return;
    for (std::size_t y = firstRow; y <= lastRow; ++y) {
        if ((rowsWithText_ & rowBit(y)) == 0)
            continue;
        const std::size_t left = y == firstRow ? firstByte % SCREEN_WIDTH : 0;
        const std::size_t right = y == lastRow ? lastByte % SCREEN_WIDTH : SCREEN_WIDTH - 1;
        auto& line = cells_[y / CELL_SIZE];
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(left / CELL_SIZE),
            line.begin() + static_cast<std::ptrdiff_t>(right / CELL_SIZE + 1), ' ');
        // A whole pixel row touches every cell of its text row.
        if (left == 0 && right == SCREEN_WIDTH - 1)
            rowsWithText_ &= ~rowBit(y);
    }
}

void Console::putCharacter(unsigned char c)
{
    // The cursor may stand just past the last column after a text that filled the line; the
    // next character then wraps to the start of the next line.
    if (column_ >= columns_)
        newLine();
    cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = static_cast<char>(c);
    if (c != ' ')
        rowsWithText_ |= uint32_t{1} << row_;
    if (graphicsMode())
        drawCell(row_, column_);
    ++column_;
}

void Console::newLine()
{
    column_ = 0;
    if (row_ + 1 < rows_)
        ++row_;
    else
        scrollUp();
}

void Console::scrollUp()
{
    for (int r = 1; r < rows_; ++r)
        cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
    cells_[static_cast<std::size_t>(rows_ - 1)].fill(' ');
    rowsWithText_ >>= 1;
    if (graphicsMode()) {
        const std::size_t lineBytes = std::size_t{SCREEN_WIDTH} * CELL_SIZE;
        std::copy(video_.begin() + lineBytes, video_.end(), video_.begin());
        std::fill(video_.end() - lineBytes, video_.end(), uint8_t{0});
    }
}

void Console::drawCell(int row, int column)
{
    const auto character =
        static_cast<unsigned char>(cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
    const auto& glyph = font8x8()[character];
    const auto ink = static_cast<uint8_t>(colour_ & 0xFF);
    for (int y = 0; y < CELL_SIZE; ++y) {
        const auto bits = glyph[static_cast<std::size_t>(y)];
        const std::size_t start =
            (static_cast<std::size_t>(row) * CELL_SIZE + static_cast<std::size_t>(y)) * SCREEN_WIDTH +
            static_cast<std::size_t>(column) * CELL_SIZE;
        for (int x = 0; x < CELL_SIZE; ++x)
            video_[start + static_cast<std::size_t>(x)] = (bits & (0x80 >> x)) ? ink : uint8_t{0};
    }
}

}  // namespace bf
