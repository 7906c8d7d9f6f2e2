// The draw list: all 53 objects sorted far to near and drawn.
#include "render/draw_list.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "render/figures.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bf {

namespace {

constexpr int FIREBALL_ID_BASE = GameState::ENEMY_COUNT;
constexpr int PACK_ID_BASE = GameState::SHOT_ID_BASE + GameState::SHOT_LAST + 1;

// The depth in units of 1/512 cell. A 16-bit key ends just short of 64 cells, a distance the
// level's open area can just reach: such an object is given the largest key and so sorts as the
// farthest. A depth that is no number at all goes there too, painted first and covered by
// everything else; a negative depth below the range sorts as the nearest.
int16_t sortKey(float depth)
{
    const float scaled = depth * 512.0f;
    if (!(scaled < 32767.0f))
        return 32767;
    if (scaled < -32768.0f)
        return -32768;
    return roundToInt16(scaled);
}

}  // namespace

void drawObjects(GameState& state)
{
    auto& list = state.DrawList;
    for (int k = 0; k <= GameState::DRAW_LAST; ++k) {
        list.order[k] = toInt16(k);
        list.key[k] = sortKey(list.depth[k]);
    }

    // An exchange sort on positions, farthest first. Equal keys are never exchanged with each
    // other, and the order among them is what this exact procedure leaves.
#if defined(__SSE2__)
    // Position i takes, one after the other, each later object whose key beats the one it holds,
    // which goes to that object's place. The keys travel with their objects, so a scan reads them
    // in a row, eight at a time, up to the first that beats the one at i: the padding after the
    // last position is the least 16-bit value, which beats no key, so eight keys reaching into it
    // are read within the array and only real positions are ever taken.
    constexpr int COUNT = GameState::DRAW_LAST + 1;
    std::array<int16_t, COUNT + 7> keyTable{};
    std::array<int16_t, COUNT> idTable{};
    int16_t* const keyAt = keyTable.data();
    int16_t* const idAt = idTable.data();
    for (int p = 0; p < COUNT; ++p) {
        idAt[p] = toInt16(p);
        keyAt[p] = list.key[p];
    }
    for (int p = COUNT; p < COUNT + 7; ++p)
        keyAt[p] = std::numeric_limits<int16_t>::min();
    for (int i = 0; i < GameState::DRAW_LAST; ++i) {
        __m128i farthest = _mm_set1_epi16(keyAt[i]);
        int j = i + 1;
        while (j < COUNT) {
            const __m128i keys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keyAt + j));
            const auto beats = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(keys, farthest)));
            if (beats == 0) {
                j += 8;
                continue;
            }
            j += std::countr_zero(beats) / 2;
            std::swap(idAt[i], idAt[j]);
            std::swap(keyAt[i], keyAt[j]);
            farthest = _mm_set1_epi16(keyAt[i]);
            ++j;
        }
    }
    for (int p = 0; p < COUNT; ++p)
        list.order[p] = idAt[p];
#else
    // Every position holds an object id 0 to DRAW_LAST, set just above and only exchanged since,
    // so every index here lies in the tables and is used unchecked.
    int16_t* order = list.order.data();
    const int16_t* key = list.key.data();
    for (int i = 0; i < GameState::DRAW_LAST; ++i) {
        int16_t farthest = key[order[i]];
        for (int j = i + 1; j <= GameState::DRAW_LAST; ++j) {
            if (key[order[j]] > farthest) {
                const int16_t swap = order[i];
                order[i] = order[j];
                order[j] = swap;
                farthest = key[order[i]];
            }
        }
    }
#endif

    for (int k = 0; k <= GameState::DRAW_LAST; ++k) {
        const int id = list.order[k];
        if (id < FIREBALL_ID_BASE)
            drawEnemy(state, id);
        else if (id < GameState::SHOT_ID_BASE)
            drawFireball(state, id - FIREBALL_ID_BASE);
        else if (id < PACK_ID_BASE)
            drawShot(state, id - GameState::SHOT_ID_BASE);
        else
            drawHealthPack(state, id - PACK_ID_BASE);
    }
}

}  // namespace bf
