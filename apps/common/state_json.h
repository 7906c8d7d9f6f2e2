// The game state as one JSON object, keyed by the game's own names.
#pragma once

#include <nlohmann/json.hpp>

namespace bf {
struct GameState;
class Console;

// Every constant and field of the state, plus `frame` (frames completed) and `screenText` (the
// characters on the graphics screen, 25 rows of 40).
nlohmann::ordered_json stateJson(const GameState& state, const Console& screen, int frame);

}  // namespace bf
