/*
 * Builds the game world on a headless machine and checks the tables that come out: the texture
 * bank, the floor and ceiling maps, the console screen and the proof flags of the view. One helper
 * sets up a state and runs the build; the fixture calls it anew for each of its tests, so a test
 * may change its world freely. The expected texels are computed here a second time from the random
 * generator, the map and the console font. The later tests take ice blocks out of a finished world
 * and check which tables and flags follow.
 */
#include "render/textures.h"

#include "core/game_state.h"
#include "machine/console_font.h"
#include "machine/random_generator.h"
#include "render/raycaster.h"
#include "render/trig_tables.h"
#include "support/headless_machine.h"
#include "world/live_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

namespace {

constexpr int FIRST_MAP_ROW_ITEM = 190;

// The state comes back fully built and owned by the caller, while the machine stays outside it, so
// a test can still inspect the screen and the clock the build has used.
std::unique_ptr<bf::GameState> builtWorld(bf::test::HeadlessMachine& machine)
{
    auto state = std::make_unique<bf::GameState>();
    state->errorTrapInstalled = 1;
    state->levelReadPosition = FIRST_MAP_ROW_ITEM;
    machine.setGraphicsMode();
    // As at start-up: the colour tables come before the world.
    bf::buildTables(*state);
    bf::buildWorld(*state, machine);
    return state;
}

class BuiltWorld : public ::testing::Test {
protected:
    // The machine must stay declared before the state: members are initialised in declaration
    // order, and the state's initialiser already prints and draws on the machine.
    bf::test::HeadlessMachine machine;
    std::unique_ptr<bf::GameState> state = builtWorld(machine);
};

// Distance of a texel from the centre (32, 32), rounded to the nearest whole number. The corner
// (0, 0) gives sqrt(2048) = 45.25, so 45. The root of a whole number is never exactly a half, so
// the rounding mode for ties does not matter.
int ring(int u, int v)
{
    return static_cast<int>(std::nearbyint(std::sqrt((u - 32) * (u - 32) + (v - 32) * (v - 32))));
}

TEST_F(BuiltWorld, TextureZeroIsThePlainRings)
{
    EXPECT_EQ(state->TextureBank(0, 32, 32), 0);
    EXPECT_EQ(state->TextureBank(0, 0, 0), 45);
    EXPECT_EQ(state->TextureBank(0, 63, 32), 31);
    // Rows from 48 on are left out because texture 0 carries two lines of text there.
    for (int u = 0; u < 64; ++u)
        for (int v = 0; v < 48; ++v)
            ASSERT_EQ(state->TextureBank(0, u, v), ring(u, v)) << u << "," << v;
}

// The bound is reached in texture 7: its base is 14 * 7 = 98, and with a random number close to 1
// the farthest texel lies sqrt(32 * 32 + 39 * 39) = 50.4 from the centre, which makes 148.4 and
// rounds to 148.
TEST_F(BuiltWorld, EveryTexelIsAColourOfAtMost148)
{
    for (int t = 0; t < 8; ++t)
        for (int u = 0; u < 64; ++u)
            for (int v = 0; v < 64; ++v) {
                ASSERT_GE(state->TextureBank(t, u, v), 0);
                ASSERT_LE(state->TextureBank(t, u, v), 148);
            }
}

// The whole bank as it must come out: the rings from the generator's first 32,768 numbers, the
// map picture in texture 4, and every set pixel of the printed glyphs in its band's colour.
TEST_F(BuiltWorld, BankIsRingsThenMapThenStampedGlyphs)
{
    auto bank = std::make_unique<decltype(bf::GameState::TextureBank)>();
    auto& expected = *bank;
    bf::RandomGenerator generator;
    // The nesting order is part of the expectation: each texel takes the next number, v running
    // fastest. Texture 0 takes its 4,096 numbers too, although its factor t = 0 cancels them;
    // skipping them would shift every later texture.
    for (int t = 0; t < 8; ++t)
        for (int u = 0; u < 64; ++u)
            for (int v = 0; v < 64; ++v) {
                const float r = generator.next();
                const float du = static_cast<float>(u - 32);
                const float dv = static_cast<float>(v - 32) - r * static_cast<float>(t);
                const float colour = 14.0f * static_cast<float>(t) + std::sqrt(du * du + dv * dv);
                expected(t, u, v) = static_cast<int16_t>(static_cast<int>(std::nearbyint(colour)) % 256);
            }
    // The 60 by 30 map lands in columns 2 to 61 and rows 19 to 48, below the text in rows 1 to 16.
    // It has to follow the rings, which would otherwise overwrite it.
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 30; ++y)
            expected(4, x + 2, y + 19) = state->WorldMap(x, y);

    const std::string_view lines[] = {"Abandon", "all dope", "Your ad", "  here:", " $100", " Call", " 1-800-", " EATS",
        "  666", " ZT 4.5", " I \x03 $", "", " Wight", " House", " HIT", "", " Who's", "da man?", " Please", "recycle",
        "   RW", ""};
    // A strip of text across the full width of one texture: its first texel row, its ink colour
    // and its height in lines of 8 rows.
    struct Band {
        int texture, row, colour, lines;
    };
    // Band k owns entries 2k and 2k + 1 of the lines above, so both lists must keep the same
    // order. The band at row 56 has one line only, as a second would run past row 63.
    const Band bands[] = {{1, 1, 15, 2}, {5, 8, 0, 2}, {5, 24, 0, 2}, {5, 40, 0, 2}, {6, 32, 7, 2}, {2, 1, 4, 2},
        {4, 1, 15, 2}, {5, 56, 0, 1}, {3, 48, 1, 2}, {0, 48, 6, 2}, {7, 32, 9, 2}};
    for (int k = 0; k < 11; ++k)
        for (int y = 0; y < 8 * bands[k].lines; ++y)
            for (int x = 0; x < 64; ++x) {
                // For band 1 and y = 10 this picks entry 2 * 1 + 1 = 3, the second line of that
                // band.
                const std::string_view line = lines[2 * k + y / 8];
                const std::size_t at = static_cast<std::size_t>(x / 8);
                // Lines shorter than eight characters are filled up with blanks. The cast to
                // unsigned keeps character codes above 127 from becoming negative indices into the
                // font.
                const auto c = static_cast<unsigned char>(at < line.size() ? line[at] : ' ');
                // The highest bit is the leftmost pixel: x = 10 is cell 1, bit 0x20. Pixels not
                // set leave the ring colour underneath as it was.
                if (bf::font8x8()[c][y % 8] & (0x80 >> (x % 8)))
                    expected(bands[k].texture, x, bands[k].row + y) = static_cast<int16_t>(bands[k].colour);
            }

    // Every mismatch is counted but only the first ten are reported, so a wrong generator does not
    // flood the log with thousands of lines.
    int mismatches = 0;
    for (int t = 0; t < 8; ++t)
        for (int u = 0; u < 64; ++u)
            for (int v = 0; v < 64; ++v)
                if (state->TextureBank(t, u, v) != expected(t, u, v) && ++mismatches <= 10)
                    ADD_FAILURE() << "texel " << t << "," << u << "," << v << " is " << state->TextureBank(t, u, v)
                                  << ", not " << expected(t, u, v);
    EXPECT_EQ(mismatches, 0);
}

// Counts the texels of texture t in rows first..last and columns 0..63 (or the given ones) that
// hold colour.
int count(const bf::GameState& state, int t, int first, int last, int colour, int left = 0, int right = 63)
{
    int n = 0;
    for (int u = left; u <= right; ++u)
        for (int v = first; v <= last; ++v)
            n += state.TextureBank(t, u, v) == colour;
    return n;
}

TEST_F(BuiltWorld, StampedTextsStandOutOfTheirTextures)
{
    // The generated colours of textures 2, 4 and 5 start at 28, 56 and 70: these come from text.
    EXPECT_GT(count(*state, 5, 8, 23, 0), 50);
    EXPECT_GT(count(*state, 5, 56, 63, 0), 10);
    EXPECT_EQ(count(*state, 5, 0, 7, 0), 0);
    EXPECT_GT(count(*state, 4, 1, 16, 15), 50);
    // Row 0 and rows 17 and 18 border the text band; the check stops at 18 because the map picture
    // begins at row 19 with values of its own.
    EXPECT_EQ(count(*state, 4, 0, 0, 15) + count(*state, 4, 17, 18, 15), 0);
    // The heart is the fourth character of its line: columns 24 to 31.
    EXPECT_GT(count(*state, 2, 1, 8, 4, 24, 31), 10);
    EXPECT_EQ(count(*state, 2, 9, 63, 4), 0);
}

TEST_F(BuiltWorld, TextsArePrintedInvisiblyAndTheColourIsWhiteAfterwards)
{
    int inked = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int pixel = machine.console().readPixel(x, y);
            // Ink is told from background by its number, 16 against 0, whatever the two look like
            // on the screen.
            ASSERT_TRUE(pixel == 0 || pixel == 16) << x << "," << y;
            inked += pixel == 16;
        }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(machine.console().colour(), 15);
    EXPECT_EQ(machine.console().rowText(1).substr(0, 8), "Abandon ");
}

TEST_F(BuiltWorld, FloorAndCeiling)
{
    EXPECT_EQ(state->CeilingMap(17, 27), 15);
    EXPECT_EQ(state->CeilingMap(16, 26), 208);
    EXPECT_EQ(state->CeilingMap(18, 28), 208);
    EXPECT_EQ(state->CeilingMap(1, 1), 26);
    EXPECT_EQ(state->CeilingMap(1, 2), 27);
    EXPECT_EQ(state->CeilingMap(2, 1), 27);
    EXPECT_EQ(state->CeilingMap(2, 2), 15);
    EXPECT_EQ(state->FloorMap(17, 27), 208);
    // These four cells fit 128 + (x + y) mod 16: (15, 0) gives 143, (16, 0) starts again at 128,
    // and (59, 29) gives 128 + 88 mod 16 = 136.
    EXPECT_EQ(state->FloorMap(0, 0), 128);
    EXPECT_EQ(state->FloorMap(15, 0), 143);
    EXPECT_EQ(state->FloorMap(16, 0), 128);
    EXPECT_EQ(state->FloorMap(59, 29), 136);
    int ice = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 30; ++y)
            if (state->WorldMap(x, y) == bf::GameState::ICE_BLOCK) {
                ++ice;
                EXPECT_EQ(state->FloorMap(x, y), 15) << x << "," << y;
            }
    // The fixed count also guards the loop above, which would pass without checking anything if
    // the map held no ice.
    EXPECT_EQ(ice, 19);
}

TEST(Textures, EveryRunBuildsTheSameWorld)
{
    bf::test::HeadlessMachine early(100.0);
    bf::test::HeadlessMachine late(80000.0, 0.5);
    auto first = builtWorld(early);
    auto second = builtWorld(late);
    for (int t = 0; t < 8; ++t)
        for (int u = 0; u < 64; ++u)
            for (int v = 0; v < 64; ++v)
                ASSERT_EQ(first->TextureBank(t, u, v), second->TextureBank(t, u, v));
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 30; ++y) {
            ASSERT_EQ(first->FloorMap(x, y), second->FloorMap(x, y));
            ASSERT_EQ(first->CeilingMap(x, y), second->CeilingMap(x, y));
        }
    // The counter-check: seeded from their clocks, the two machines do give different numbers, so
    // the equal worlds are not merely the result of equal machines.
    early.seedRandom(early.clock());
    late.seedRandom(late.clock());
    EXPECT_NE(early.random(), late.random());
}

TEST_F(BuiltWorld, RemovedIceBlockLeavesTheMapButNotTheFloor)
{
    ASSERT_EQ(state->WorldMap(5, 1), bf::GameState::ICE_BLOCK);
    // Map cell (5, 1) is drawn at texel (5 + 2, 1 + 19) of texture 4, so the removal has to clear
    // both places.
    ASSERT_EQ(state->TextureBank(4, 7, 20), bf::GameState::ICE_BLOCK);
    bf::removeIceBlock(*state, 5, 1);
    EXPECT_EQ(state->WorldMap(5, 1), 0);
    EXPECT_EQ(state->TextureBank(4, 7, 20), 0);
    EXPECT_EQ(state->FloorMap(5, 1), 15);
}

// The world as built is proven for the fast view: every surface colour a colour, the map walled,
// each colour's high word the colour shifted, every texture column's texels colours, every
// figure's colours one byte each.
TEST_F(BuiltWorld, IsProvenForTheFastView)
{
    const bf::GameState::ViewProof& proof = state->viewProof;
    EXPECT_TRUE(proof.fastPaths);
    EXPECT_TRUE(proof.surfaceColours);
    EXPECT_TRUE(proof.mapWalled);
    EXPECT_TRUE(proof.highWordsShifted);
    // The flags lie texture by texture, 64 columns each: k = 300 is texture 4, column 44.
    for (std::size_t k = 0; k < proof.texelColumns.size(); ++k)
        EXPECT_TRUE(proof.texelColumns[k]) << "texture " << k / 64 << ", column " << k % 64;
    for (std::size_t n = 0; n < bf::GameState::ViewProof::FIGURES; ++n)
        EXPECT_TRUE(proof.figureOneByte[0][n] && proof.figureOneByte[1][n]) << "figure " << n;
}

// An ice block shot out keeps the proof, as proving the tables anew finds, but where it lies on the
// border the map is no longer walled; the marks, colours, keep it too.
TEST_F(BuiltWorld, AnIceBlockShotOutKeepsTheProofUnlessItOpensTheBorder)
{
    struct Case {
        int column, row;
        bool walled;
    };
    // The unwalled cases touch each of the four edges, column 0 and 59, row 0 and 29; (1, 28) lies
    // just inside a corner and must still count as walled.
    for (const Case c : {Case{5, 1, true}, {30, 15, true}, {0, 12, false}, {59, 3, false}, {7, 0, false},
             {7, 29, false}, {1, 28, true}}) {
        // Each case starts from its own copy, since a border opened by one shot would leave the
        // map unwalled for the cases after it.
        auto shot = std::make_unique<bf::GameState>(*state);
        bf::removeIceBlock(*shot, c.column, c.row);
        bf::setMapMarks(*shot, 3);
        EXPECT_EQ(shot->viewProof.mapWalled, c.walled) << c.column << ", " << c.row;
        // Taken by value before the tables are proven again, so that the flags kept up by the
        // removal can be compared with freshly computed ones.
        const bf::GameState::ViewProof kept = shot->viewProof;
        bf::proveViewTables(*shot);
        EXPECT_TRUE(kept == shot->viewProof) << c.column << ", " << c.row;
    }
}

}  // namespace
