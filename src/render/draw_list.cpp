// The draw list: all 53 objects sorted far to near and drawn.
#include "render/draw_list.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "core/simd.h"
#include "render/figures.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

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

constexpr int COUNT = GameState::DRAW_LAST + 1;

// Whether last frame's order, left in the list beside last frame's keys, is the exchange sort's
// order of the new keys too. The sort only compares keys, so it makes the same exchanges wherever
// every comparison of two objects' keys comes out as it did: along last frame's order the keys
// did not grow, and the new ones must not either, equal exactly where those were. A list that
// holds no order of all the objects, or an order those keys do not follow, is sorted afresh.
bool lastOrderHolds(const GameState::DrawListTables& list, const int16_t* keys)
{
    const int16_t* const order = list.order.data();
    const int16_t* const lastKeys = list.key.data();
    // One pass, b each object along last frame's order and a the one before it (none at first).
    uint64_t seen = 0;
    for (int p = 0, a = -1; p < COUNT; a = order[p++]) {
        const int b = order[p];
        if (b < 0 || b >= COUNT)
            return false;
        seen |= uint64_t{1} << b;
        if (a < 0)
            continue;
        const bool wasEqual = lastKeys[a] == lastKeys[b];
        if (!(lastKeys[a] >= lastKeys[b] && keys[a] >= keys[b] && (keys[a] == keys[b]) == wasEqual))
            return false;
    }
    return seen == (uint64_t{1} << COUNT) - 1;
}

// An exchange sort on positions, farthest first, from the objects in id order: position i takes,
// one after the other, each later object whose key beats the one it holds, which goes to that
// object's place. Equal keys are never exchanged with each other, and the order among them is
// what this exact procedure leaves. The object position i holds is carried through the pass and
// stored at its end: the pass reads only later positions. The keys travel with their objects, so
// a scan reads them in a row, eight at a time, up to the first that beats the one carried: the
// padding after the last position is the least 16-bit value, which beats no key, so eight keys
// reaching into it are read within the array and only real positions are ever taken.
void sortByExchanges(GameState::DrawListTables& list, const int16_t* keys)
{
    constexpr int LANES = laneCount<ShortLanes>;
    std::array<int16_t, COUNT + LANES - 1> keyTable;
    keyTable.fill(std::numeric_limits<int16_t>::min());
    std::array<int16_t, COUNT> idTable;
    int16_t* const keyAt = keyTable.data();
    int16_t* const idAt = idTable.data();
    for (int p = 0; p < COUNT; ++p) {
        idAt[p] = toInt16(p);
        keyAt[p] = keys[p];
    }
    for (int i = 0; i < COUNT - 1; ++i) {
        int16_t key = keyAt[i], id = idAt[i];
        ShortLanes farthest = lanesOf<ShortLanes>(key);
        int j = i + 1;
        while (j < COUNT) {
            const unsigned beats = laneBits(loadLanes<ShortLanes>(keyAt + j) > farthest);
            if (beats == 0) {
                j += LANES;
                continue;
            }
            j += std::countr_zero(beats);
            std::swap(id, idAt[j]);
            std::swap(key, keyAt[j]);
            farthest = lanesOf<ShortLanes>(key);
            ++j;
        }
        idAt[i] = id;
        keyAt[i] = key;
    }
    for (int p = 0; p < COUNT; ++p)
        list.order[p] = idAt[p];
}

}  // namespace

ObjectPaths drawObjects(GameState& state)
{
    ObjectPaths taken;
    auto& list = state.DrawList;
    std::array<int16_t, COUNT> keyTable;
    int16_t* const keys = keyTable.data();
    for (int k = 0; k < COUNT; ++k)
        keys[k] = sortKey(list.depth[k]);
    const bool keepOrder = state.viewProof.fastPaths && lastOrderHolds(list, keys);
    for (int k = 0; k < COUNT; ++k)
        list.key[k] = keys[k];
    if (keepOrder) {
        taken.sort.take(SortPath::LastOrder);
    } else {
        sortByExchanges(list, keys);
        taken.sort.take(SortPath::Exchanges);
    }

    const auto add = [&taken](const FigurePaths& figure) {
        taken.figures.take(FigurePath::Fast, figure.count(FigurePath::Fast));
        taken.figures.take(FigurePath::Checked, figure.count(FigurePath::Checked));
    };
    for (int k = 0; k <= GameState::DRAW_LAST; ++k) {
        const int id = list.order[k];
        if (id < FIREBALL_ID_BASE)
            add(drawEnemy(state, id));
        else if (id < GameState::SHOT_ID_BASE)
            add(drawFireball(state, id - FIREBALL_ID_BASE));
        else if (id < PACK_ID_BASE)
            add(drawShot(state, id - GameState::SHOT_ID_BASE));
        else
            add(drawHealthPack(state, id - PACK_ID_BASE));
    }
    return taken;
}

}  // namespace bf
