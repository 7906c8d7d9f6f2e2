#include "render/draw_list.h"

#include "core/game_state.h"
#include "render/trig_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace bf {
namespace {

constexpr uint8_t BACKGROUND = 238;

uint8_t pixel(const GameState& state, int x, int y)
{
    const uint16_t word = state.FrameBuffer[y * 160 + x / 2];
    return static_cast<uint8_t>(x % 2 != 0 ? word >> 8 : word & 0xFF);
}

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildTables(s);
        s.FrameBuffer.fill(BACKGROUND * 257);
        s.DepthBuffer.fill(50.0f);
    }

    std::vector<int> order() const
    {
        std::vector<int> ids;
        for (int k = 0; k <= GameState::DRAW_LAST; ++k)
            ids.push_back(s.DrawList.order[k]);
        return ids;
    }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameState& s = *state;
};

TEST_F(DrawListTest, EqualKeysKeepTheirOrder)
{
    std::vector<int> identity;
    for (int k = 0; k <= GameState::DRAW_LAST; ++k)
        identity.push_back(k);

    drawObjects(s);  // nothing ever live: every depth and key 0
    EXPECT_EQ(order(), identity);

    s.DrawList.depth.fill(3.0f);
    s.DrawList.order[0] = 52;  // the order starts from the identity every frame
    drawObjects(s);
    EXPECT_EQ(order(), identity);
}

TEST_F(DrawListTest, TiesFollowTheExchangeSort)
{
    s.DrawList.depth[0] = 5.0f / 512;
    s.DrawList.depth[1] = 5.0f / 512;
    s.DrawList.depth[2] = 7.0f / 512;
    drawObjects(s);
    const std::vector<int> ids = order();
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{2, 1, 0, 3}));
}

TEST_F(DrawListTest, AnObjectNeverLiveSortsAmongTheNearest)
{
    s.DrawList.depth.fill(1.0f);
    s.DrawList.depth[7] = 0.0f;
    drawObjects(s);
    std::vector<int> expected;
    for (int k = 0; k <= GameState::DRAW_LAST; ++k)
        if (k != 7)
            expected.push_back(k);
    expected.push_back(7);
    EXPECT_EQ(order(), expected);
}

TEST_F(DrawListTest, KeysRoundHalvesToEvenAndClampAtSixtyFourCells)
{
    struct Case {
        float depth;
        int16_t key;
    } cases[] = {
        {1.5f / 512, 2},
        {2.5f / 512, 2},
        {10.0f, 5120},
        {63.99f, 32763},
        {32767.5f / 512, 32767},
        {64.0f, 32767},
        {1000.0f, 32767},
        {std::numeric_limits<float>::infinity(), 32767},
        {std::numeric_limits<float>::quiet_NaN(), 32767},
        {-1.0e6f, -32768},
    };
    for (int k = 0; k < 10; ++k)
        s.DrawList.depth[k] = cases[k].depth;
    drawObjects(s);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(s.DrawList.key[k], cases[k].key) << "depth " << cases[k].depth;

    // The clamped objects sort as the farthest, among themselves in exchange-sort order.
    const std::vector<int> ids = order();
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 6), (std::vector<int>{4, 5, 6, 7, 8, 3}));
    EXPECT_EQ(ids.back(), 9);
}

// The order the exchange sort leaves, straight from its definition: each position in turn swaps
// with every later one whose key beats the one it holds.
std::vector<int> exchangeSorted(const std::vector<int16_t>& keys)
{
    std::vector<int> ids;
    for (int k = 0; k < static_cast<int>(keys.size()); ++k)
        ids.push_back(k);
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        for (std::size_t j = i + 1; j < ids.size(); ++j) {
            if (keys[static_cast<std::size_t>(ids[j])] > keys[static_cast<std::size_t>(ids[i])])
                std::swap(ids[i], ids[j]);
        }
    }
    return ids;
}

// The sort reads the keys eight at a time; it must leave exactly the exchange sort's order, ties
// included: keys all equal, rising, falling, a few values with many ties, the extreme keys (the
// least one equal to the padding after the last position), the greatest key in the last
// positions, where a group of eight reaches past them, and random keys.
TEST_F(DrawListTest, SortLeavesTheExchangeSortsOrder)
{
    constexpr int COUNT = GameState::DRAW_LAST + 1;
    std::vector<std::vector<int16_t>> cases;
    const auto make = [&](auto keyOf) {
        std::vector<int16_t> keys;
        for (int k = 0; k < COUNT; ++k)
            keys.push_back(static_cast<int16_t>(keyOf(k)));
        cases.push_back(keys);
    };
    make([](int) { return 7; });
    make([](int k) { return k; });
    make([](int k) { return 100 - k; });
    make([](int k) { return (k * 7) % 3; });
    make([](int k) { return k % 2 == 0 ? -32768 : 32767; });
    make([](int k) { return k % 5 == 0 ? -32768 : -32767; });
    make([](int k) { return k == COUNT - 1 ? 500 : k % 4; });
    make([](int k) { return k >= COUNT - 3 ? 500 + k : 10; });
    make([](int k) { return k == 0 ? 32767 : k; });
    uint32_t seed = 12345;
    for (int round = 0; round < 20; ++round) {
        const int spread = round < 10 ? 4 : 65536;
        make([&](int) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>(seed >> 16) % spread - (spread == 65536 ? 32768 : 0);
        });
    }
    for (const std::vector<int16_t>& keys : cases) {
        for (int k = 0; k < COUNT; ++k)
            s.DrawList.depth[k] = static_cast<float>(keys[static_cast<std::size_t>(k)]) / 512.0f;
        drawObjects(s);
        for (int k = 0; k < COUNT; ++k)
            ASSERT_EQ(s.DrawList.key[k], keys[static_cast<std::size_t>(k)]);
        EXPECT_EQ(order(), exchangeSorted(keys)) << "keys from " << keys.front() << " to " << keys.back();
    }
}

// Frame after frame the sort may keep the order it left the frame before: every frame must still
// leave exactly the exchange sort's order of its own keys. The frames: the same keys again, keys
// that move without passing each other, one passing others, ties made and broken, a tie's
// objects all moving together, every key changed, and a list whose order was overwritten between
// frames (not every object, or against its keys).
TEST_F(DrawListTest, EachFrameLeavesTheExchangeSortsOrderOfItsKeys)
{
    constexpr int COUNT = GameState::DRAW_LAST + 1;
    const auto keysOf = [](auto keyOf) {
        std::vector<int16_t> keys;
        for (int k = 0; k < COUNT; ++k)
            keys.push_back(static_cast<int16_t>(keyOf(k)));
        return keys;
    };
    const std::vector<int16_t> spread = keysOf([](int k) { return (k * 37) % 101; });
    const std::vector<int16_t> ties = keysOf([](int k) { return k < 20 ? 300 + k * 3 : 0; });
    struct Frame {
        const char* name;
        std::vector<int16_t> keys;
        int overwrite;  // before the frame: 0 nothing, 1 an id twice, 2 the order reversed
        char path;      // L last frame's order kept, E the exchange sort afresh
    };
    std::vector<Frame> frames = {
        {"first", spread, 0, 'E'},
        {"again", spread, 0, 'L'},
        {"moved without passing", keysOf([&](int k) { return spread[static_cast<std::size_t>(k)] * 2; }), 0, 'L'},
        {"one passing others",
            keysOf([&](int k) { return k == 3 ? 2 * 21 + 1 : spread[static_cast<std::size_t>(k)] * 2; }), 0, 'E'},
        {"ties", ties, 0, 'E'},
        {"ties again", ties, 0, 'L'},
        {"a tie broken", keysOf([&](int k) { return k == 30 ? 1 : ties[static_cast<std::size_t>(k)]; }), 0, 'E'},
        {"the tie made again", ties, 0, 'E'},
        {"a tie moving together", keysOf([&](int k) { return k < 20 ? 300 + k * 3 : 5; }), 0, 'L'},
        {"two made equal", keysOf([&](int k) { return k == 4 ? 309 : ties[static_cast<std::size_t>(k)]; }), 0, 'E'},
        {"every key changed", keysOf([](int k) { return 1000 - (k * 11) % 53; }), 0, 'E'},
        {"an id twice", keysOf([](int k) { return 1000 - (k * 11) % 53; }), 1, 'E'},
        {"ties before reversing", ties, 0, 'E'},
        {"reversed against its keys", keysOf([&](int k) { return -ties[static_cast<std::size_t>(k)]; }), 2, 'E'},
        {"all equal", keysOf([](int) { return 7; }), 0, 'E'},
        {"rising", keysOf([](int k) { return k; }), 0, 'E'},
    };
    for (const Frame& frame : frames) {
        if (frame.overwrite == 1)
            s.DrawList.order[5] = s.DrawList.order[6];
        if (frame.overwrite == 2)
            std::reverse(s.DrawList.order.begin(), s.DrawList.order.end());
        for (int k = 0; k < COUNT; ++k)
            s.DrawList.depth[k] = static_cast<float>(frame.keys[static_cast<std::size_t>(k)]) / 512.0f;
        const SortPaths taken = drawObjects(s).sort;
        EXPECT_EQ(order(), exchangeSorted(frame.keys)) << frame.name;
        EXPECT_EQ(taken.took(SortPath::LastOrder) ? 'L'
                : taken.took(SortPath::Exchanges) ? 'E'
                                                  : '-',
            frame.path)
            << frame.name;
    }
}

// With the fast paths off every frame sorts afresh, to the same order.
TEST_F(DrawListTest, EveryFrameSortsAfreshWhereFastPathsAreOff)
{
    s.viewProof.fastPaths = false;
    std::vector<int16_t> keys;
    for (int k = 0; k <= GameState::DRAW_LAST; ++k) {
        keys.push_back(static_cast<int16_t>(k % 7));
        s.DrawList.depth[k] = static_cast<float>(k % 7) / 512.0f;
    }
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(drawObjects(s).sort.took(SortPath::Exchanges)) << frame;
        EXPECT_EQ(order(), exchangeSorted(keys)) << frame;
    }
}

TEST_F(DrawListTest, FarObjectsArePaintedFirstAndEachKindGetsItsOwnIndex)
{
    // Enemy 2 (its body colour 2) at depth 3 behind health pack 1 at depth 2 on the same place.
    s.Enemy[2] = {.health = 100, .screenX = 100.0f, .screenY = 40.0f, .scale = 1.0f};
    s.DrawList.depth[2] = 3.0f;
    s.HealthPack[1] = {.present = 1, .scale = 1.0f, .screenX = 110.0f, .screenY = 60.0f, .distance = 2.0f};
    s.DrawList.depth[51] = 2.0f;
    // The robot's fireball and shot slot 3 elsewhere.
    s.Fireball[8] = {.life = 5.0f, .active = 1, .distance = 4.0f, .screenX = 200, .radius = 2};
    s.DrawList.depth[28] = 4.0f;
    s.PlayerShot[3] = {.life = 5.0f, .active = 1, .distance = 2.0f, .screenX = 260, .radius = 15};
    s.DrawList.depth[43] = 2.0f;

    drawObjects(s);
    EXPECT_EQ(pixel(s, 112, 62), 15) << "the nearer pack covers the enemy";
    EXPECT_EQ(pixel(s, 105, 62), 2) << "the enemy's body beside the pack";
    EXPECT_EQ(pixel(s, 200, 100), 5) << "the robot's fireball";
    EXPECT_EQ(pixel(s, 260, 115), 0) << "a bullet";

    s.DrawList.depth[51] = 4.0f;
    drawObjects(s);
    EXPECT_EQ(pixel(s, 112, 62), 2) << "the nearer enemy covers the pack";
}

}  // namespace
}  // namespace bf
