// The built-in level data, written as the program's data lines, and its one shared read position.
#include "core/level_data.h"

#include "core/game_state.h"
#include "core/numbers.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace bf {
namespace {

// The data lines, item by item as the program carries them: numbers with "&H" are hexadecimal,
// texts stand between double quotes. Line boundaries mean nothing to the reader.
constexpr std::string_view DATA_LINES[] = {
    // The keyboard handler block, closed by the end marker -1.
    "&HE9, &H1D, &H00, &HE9, &H3C, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00",
    "&H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00, &H00",
    "&H00, &H00, &H00, &H00, &H1E, &H31, &HC0, &H8E, &HD8, &HBE, &H24, &H00, &H0E, &H07",
    "&HBF, &H14, &H00, &HFC, &HA5, &HA5, &H8C, &HC3, &H8E, &HC0, &HBF, &H24, &H00, &HB8",
    "&H56, &H00, &HFA, &HAB, &H89, &HD8, &HAB, &HFB, &H1F, &HCB, &H1E, &H31, &HC0, &H8E",
    "&HC0, &HBF, &H24, &H00, &HBE, &H14, &H00, &H0E, &H1F, &HFC, &HFA, &HA5, &HA5, &HFB",
    "&H1F, &HCB, &HFB, &H9C, &H50, &H53, &H51, &H52, &H1E, &H56, &H06, &H57, &HE4, &H60",
    "&HB4, &H01, &HA8, &H80, &H74, &H04, &HB4, &H00, &H24, &H7F, &HD0, &HE0, &H88, &HC3",
    "&HB7, &H00, &HB0, &H00, &H2E, &H03, &H1E, &H12, &H00, &H2E, &H8E, &H1E, &H10, &H00",
    "&H86, &HE0, &H89, &H07, &HE4, &H61, &H0C, &H82, &HE6, &H61, &H24, &H7F, &HE6, &H61",
    "&HB0, &H20, &HE6, &H20, &H5F, &H07, &H5E, &H1F, &H5A, &H59, &H5B, &H58, &H9D, &HCF, -1",
    // The block copy routine.
    "85, 137, 229, 30, 139, 70, 10, 142, 192, 139, 70, 14, 142, 216, 139, 118",
    "8, 139, 126, 12, 139, 78, 6, 243, 164, 31, 93, 203",
    // The six figure colours and a text that is read and not used.
    R"(0, 6, 2, 1, 0, 4, "")",
    // The map, row 0 at the top.
    R"("666666667546C66666666666666666666666666666666666666666666666")",
    R"("60000?000000060000060000000000000000000000000000000000000006")",
    R"("6000010000000A00000?0000000000000000000000000000000000000006")",
    R"("6000010000000@000006662?266666662526666666666664?766666666?6")",
    R"("6000010000000?0000060000000000000000000006000000000000000006")",
    R"("6000010000000>0000060000000000000000000006000000000000000006")",
    R"("6000010000000=0000060000000000000000000006000000000000000001")",
    R"("60000?0000000<00000666666666444666666666?6000000000000000001")",
    R"("6000020000000;0000060000000001000000000006000000000000000001")",
    R"("6000020000000:000006000000000200000000000?000000000000000006")",
    R"("600002000000090000060000000003000000000006000000000000000006")",
    R"("600002000000080000060000000004000000000006000000000000000006")",
    R"("60000?00000007000006000000000A777777777776666664?76666666666")",
    R"("600003000000060000060000000000000000000000000000000000000006")",
    R"("600003000000050000060000000000000000000000000000000000000006")",
    R"("600003000000040000060000000000000000000000000000000000000006")",
    R"("60000?000000030000060000000000000000000000000000000000000006")",
    R"("6000040000000200000?0000000000000000000000000000000000000006")",
    R"("600004000000010000061234563333333333333333333600000000000006")",
    R"("600004000000066576660000060000000000000000000600000000000006")",
    R"("6000040000000?0000060000060000000000000000000600000000000006")",
    R"("6000040000000?0000060000060000000000000000000?00000000000006")",
    R"("600005555555555555560000060000000000000000000600000000000006")",
    R"("6000000000000000000600000600000000000000000006666666466666?6")",
    R"("60000000000000000006000006AAAAAAA?AAAAAAAAAA4600000000000003")",
    R"("6000000000000000000A0000000000000000000000000600000000000004")",
    R"("6000000000000000000A0000000000000000000000000?00000000000001")",
    R"("6000000000000000000A0000000000000000000000000600000000000002")",
    R"("6000000000000000000A0000000000000000000000000600000000000006")",
    R"("6155555555555556AAA66666666666666AAA666656666666666656666666")",
};

// Counts lines, not items: 11 for the handler, 2 for the routine, 1 for the colours and 30 for the
// map. A comma lost between two neighbouring literals would make the compiler join them into one,
// and this count would drop.
static_assert(std::size(DATA_LINES) == 44);

// Handler bytes and marker, routine bytes, colours and their text, map rows.
constexpr int ITEM_COUNT = 155 + 28 + 7 + 30;

// Hexadecimal letters count only in upper case, so &H1d stops at the d.
constexpr bool isDigit(char c, int base) { return (c >= '0' && c <= '9') || (base == 16 && c >= 'A' && c <= 'F'); }

// Takes only characters that isDigit has accepted. The digits stand before the letters in ASCII,
// so one comparison tells them apart: 'C' gives 12.
constexpr int digitValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Reads the data lines into items at compile time; a malformed line stops the compilation.
constexpr std::array<LevelItem, ITEM_COUNT> parseDataLines()
{
    std::array<LevelItem, ITEM_COUNT> items{};
    int count = 0;
    // Each line is parsed on its own, so no item can run over from one line to the next.
    for (std::string_view line : DATA_LINES) {
        std::size_t at = 0;
        // One item a pass, left only at a line's end straight after an item. An empty line or a
        // trailing comma therefore starts a pass with nothing to read and ends as a malformed
        // number.
        while (true) {
            while (at < line.size() && line[at] == ' ')
                ++at;
            // Tested before the slot is taken, so the index below stays inside the array. A throw
            // reached during constant evaluation is a compile error, which is how each check here
            // reports.
            if (count == ITEM_COUNT)
                throw "more level data items than expected";
            LevelItem& item = items[static_cast<std::size_t>(count++)];
            if (at < line.size() && line[at] == '"') {
                const std::size_t close = line.find('"', at + 1);
                if (close == std::string_view::npos)
                    throw "unclosed text in the level data";
                // The text is a view into the string literal, without its quotes. Literals last as
                // long as the program, so the view never dangles. There is no escape for a quote
                // inside a text.
                item = {LevelItem::Kind::text, 0, line.substr(at + 1, close - at - 1)};
                at = close + 1;
            } else {
                // The prefix and the sign exclude each other: a minus is taken only before a
                // decimal number.
                int base = 10;
                bool negative = false;
                if (line.substr(at, 2) == "&H") {
                    base = 16;
                    at += 2;
                } else if (at < line.size() && line[at] == '-') {
                    negative = true;
                    ++at;
                }
                if (at == line.size() || !isDigit(line[at], base))
                    throw "malformed number in the level data";
                int32_t value = 0;
                // For &H3C the value goes from 0 to 3, then to 3 * 16 + 12 = 60. A number too
                // large for int32_t would overflow, which constant evaluation also rejects.
                while (at < line.size() && isDigit(line[at], base))
                    value = value * base + digitValue(line[at++]);
                item = {LevelItem::Kind::number, negative ? -value : value, {}};
            }
            // Spaces are skipped only before an item, so one between an item and its comma, or at
            // a line's end, fails the comma test below.
            if (at == line.size())
                break;
            if (line[at] != ',')
                throw "items of the level data must be separated by commas";
            ++at;
        }
    }
    // Together with the check in the loop this makes the count exact, so no slot keeps its initial
    // zero value unnoticed.
    if (count != ITEM_COUNT)
        throw "fewer level data items than expected";
    return items;
}

// Being constexpr, this forces the parse to run in the compiler; at run time only the finished
// table is read.
constexpr std::array<LevelItem, ITEM_COUNT> LEVEL_DATA = parseDataLines();

// The item at the read position, which must be of the given kind; advances past it.
const LevelItem& takeItem(GameState& state, LevelItem::Kind kind)
{
    // The position lives in the game state, not here, so it is checked at both ends before it
    // serves as an index. After the last item, 219, it stands at 220 and further reads raise until
    // restoreLevelData sets it back.
    const int32_t position = state.levelReadPosition;
    if (position < 0 || position >= ITEM_COUNT)
        raiseRunError("Out of DATA");
    const LevelItem& item = LEVEL_DATA[static_cast<std::size_t>(position)];
    if (item.kind != kind)
        raiseRunError("Syntax error");
    // Moved only once both checks have passed: a read that raises leaves the position on the same
    // item.
    state.levelReadPosition = position + 1;
    return item;
}

}  // namespace

// Gives the whole table without touching the read position.
std::span<const LevelItem> levelData() { return LEVEL_DATA; }

void restoreLevelData(GameState& state) { state.levelReadPosition = 0; }

int32_t readLevelInteger(GameState& state) { return takeItem(state, LevelItem::Kind::number).number; }

// The table's numbers all lie between -1 and 255, so the conversion to single is exact.
float readLevelReal(GameState& state) { return static_cast<float>(takeItem(state, LevelItem::Kind::number).number); }

// The view stays valid after later reads and after a restore, since it refers to the literal and
// not to the state.
std::string_view readLevelText(GameState& state) { return takeItem(state, LevelItem::Kind::text).text; }

}  // namespace bf
