// Loading the level map into WorldMap.
#include "world/world_map.h"

#include "core/error_trap.h"
#include "core/game_state.h"
#include "core/level_data.h"

#include <string_view>

namespace bf {
namespace {

// Character code of character `position` (from 1) of text; a position past its end is an error.
int16_t characterCode(std::string_view text, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > text.size())
        raiseRunError("Illegal function call");
    return static_cast<unsigned char>(text[static_cast<std::size_t>(position - 1)]);
}

}  // namespace

void loadWorldMap(GameState& state)
{
    // The view's proof of a walled map is of the map it replaces; building the world proves the
    // new one again.
    state.viewProof.mapWalled = false;
    for (int y = 0; y < GameState::MAP_ROWS; ++y) {
        // A row that cannot be read stays empty, so its cells keep their 0.
        const std::string_view row = guardedValue(state, std::string_view{}, [&] { return readLevelText(state); });
        for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
            guarded(state, [&] { state.WorldMap(x, y) = toInt16(characterCode(row, x + 1) - 48); });
    }
}

}  // namespace bf
