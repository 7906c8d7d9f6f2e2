#include "render/exact_division.h"

#include "core/game_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace bf {
namespace {

// The single-precision lanes' proof, tried: every 16-bit numerator by every divisor, against `/`,
// with -32768 too (the magnitude a step of
// -32768 could bring), each numerator in every lane.
TEST(ExactDivision, SingleLanesAreExactForEverySixteenBitNumerator)
{
    for (int d = 1; d <= EXACT_DIVISOR_LAST; ++d) {
        const FloatLanes divisors = FloatLanes{} + static_cast<float>(d);
        int wrong = 0;
        // -32768 to 32767 four at a time, then 32768 in every lane.
        for (int32_t n = INT16_MIN; n <= INT16_MAX + 4; n += 4) {
            const IntLanes numerators = n > INT16_MAX ? IntLanes{} - INT16_MIN : IntLanes{0, 1, 2, 3} + n;
            const IntLanes quotients = divideExactly(convertLanes<FloatLanes>(numerators), divisors);
            for (int lane = 0; lane < 4; ++lane)
                wrong += quotients[lane] != numerators[lane] / d;
        }
        EXPECT_EQ(wrong, 0) << "divisor " << d;
    }
}

// The fast loops index the maps and the textures from their first element, in the tables'
// own order.
TEST(ExactDivision, MapsAndTexturesLieInTheOrderTheFastLoopsRead)
{
    const auto state = std::make_unique<GameState>();
    const int16_t* firstCell = &state->FloorMap(0, 0);
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y)
            ASSERT_EQ(&state->FloorMap(x, y), firstCell + x * GameState::MAP_ROWS + y);
    const int16_t* firstTexel = &state->TextureBank(0, 0, 0);
    for (int t = 0; t <= GameState::TEXTURE_LAST; ++t)
        for (int u = 0; u < 64; ++u)
            for (int v = 0; v < 64; ++v)
                ASSERT_EQ(&state->TextureBank(t, u, v), firstTexel + (t * 64 + u) * 64 + v);
}

}  // namespace
}  // namespace bf
