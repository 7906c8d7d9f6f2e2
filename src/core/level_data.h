// The built-in level data and its one shared read position.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace bf {
struct GameState;

struct LevelItem {
    enum class Kind { number, text } kind;
    int32_t number;
    std::string_view text;
};

// Every item of the level data, in order.
std::span<const LevelItem> levelData();

// The next item read is the first one.
void restoreLevelData(GameState& state);
// Read the next item and advance by one. A read past the end, or a number read from a text item
// (or a text from a number), is an execution error.
int32_t readLevelInteger(GameState& state);
float readLevelReal(GameState& state);
std::string_view readLevelText(GameState& state);

}  // namespace bf
