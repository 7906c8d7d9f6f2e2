/*
 * Builds the JSON object by walking the state's fields with a visitor. FieldWriter gets each field
 * with its name and stores what toJson makes of it; the toJson overloads are picked by type and
 * call each other for nested tables, grids and records. Constants, state fields, the frame number
 * and the screen text share one flat object, whose keys keep the order in which they are added.
 */
#include "state_json.h"

#include "core/state_fields.h"
#include "machine/console.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace bf {

namespace {

using Json = nlohmann::ordered_json;

// A record or table set whose fields visitFields lists.
struct AnyVisit {
    template <class Field>
    void operator()(const char*, const Field&) const
    {
    }
};
// Asks only whether the visitFields call compiles; nothing is run. It steers records to the
// overload that makes an object.
template <class T>
concept WithFields = requires(const T& fields)
{
    visitFields(fields, AnyVisit{});
};

Json toJson(const std::string_view& text) { return std::string(text); }

// Reals go out as the double of the float, which nlohmann writes with enough digits to read back
// as the same double, and so as the same float.
template <class Number>
requires std::is_arithmetic_v<Number> Json toJson(const Number& number) { return number; }

// Declared ahead because tables can hold records and records can hold tables.
template <WithFields Record>
Json toJson(const Record& record);

template <class T, int N>
Json toJson(const Table<T, N>& table)
{
    Json array = Json::array();
    for (const T& element : table)
        array.push_back(toJson(element));
    return array;
}

// [x][y]: one array per column.
template <class T, int W, int H>
Json toJson(const Grid<T, W, H>& grid)
{
    Json columns = Json::array();
    for (int x = 0; x < W; ++x) {
        Json column = Json::array();
        for (int y = 0; y < H; ++y)
            column.push_back(toJson(grid(x, y)));
        columns.push_back(std::move(column));
    }
    return columns;
}

// [a][b][c].
template <class T, int A, int B, int C>
Json toJson(const Grid3<T, A, B, C>& grid)
{
    Json outer = Json::array();
    for (int a = 0; a < A; ++a) {
        Json middle = Json::array();
        for (int b = 0; b < B; ++b) {
            Json inner = Json::array();
            for (int c = 0; c < C; ++c)
                inner.push_back(toJson(grid(a, b, c)));
            middle.push_back(std::move(inner));
        }
        outer.push_back(std::move(middle));
    }
    return outer;
}

template <int N>
Json toJson(const Table<int16_t, N>& words, FieldShape shape)
{
    if (shape != FieldShape::bytes)
        return toJson(words);
    Json bytes = Json::array();
    for (const int16_t word : words) {
        // Made unsigned before the shift, so both halves lie in 0 to 255, low byte first: -2 is
        // 0xFFFE and gives 254, 255.
        const auto pattern = static_cast<uint16_t>(word);
        bytes.push_back(pattern & 0xFF);
        bytes.push_back(pattern >> 8);
    }
    return bytes;
}

Json toJson(const std::string& text, FieldShape)
{
    Json codes = Json::array();
    // Read as unsigned char, so a character above 127 gives its code, such as 196, and not a
    // negative number.
    for (const unsigned char c : text)
        codes.push_back(c);
    return codes;
}

// Writes each field it is shown under its name.
struct FieldWriter {
    // A reference, so the temporary writers that stateJson makes all fill the same object.
    Json& object;

    template <class Field>
    void operator()(const char* name, const Field& field) const
    {
        object[name] = toJson(field);
    }
    template <class Field>
    void operator()(const char* name, const Field& field, FieldShape shape) const
    {
        object[name] = toJson(field, shape);
    }
};

template <WithFields Record>
Json toJson(const Record& record)
{
    Json object = Json::object();
    visitFields(record, FieldWriter{object});
    return object;
}

}  // namespace

Json stateJson(const GameState& state, const Console& screen, int frame)
{
    Json j;
    j["frame"] = frame;
    visitConstants(FieldWriter{j});
    visitFields(state, FieldWriter{j});

    Json rows = Json::array();
    // Screen rows are numbered from 1, so the last one is rows() itself.
    for (int row = 1; row <= screen.rows(); ++row)
        rows.push_back(screen.rowText(row));
    j["screenText"] = std::move(rows);
    return j;
}

}  // namespace bf
