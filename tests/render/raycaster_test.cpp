#include "render/raycaster.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "render/trig_tables.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace bf {
namespace {

// No word the tests' maps and textures produce: texture 1's two bytes agree modulo 64.
constexpr uint16_t UNTOUCHED = 0xEFEE;
constexpr int16_t BORDER = 9;  // a solid-colour wall round the map

int lowByte(uint16_t word) { return word & 0xFF; }
int highByte(uint16_t word) { return word >> 8; }
uint16_t pair(int colour) { return static_cast<uint16_t>(colour * 257); }

// An open 60 x 30 map inside a border of solid-colour walls. The floor and ceiling colours tell the
// column of the cell they come from; texture 1 tells its texel row and its texture column
// modulo 4, texture 2 its texture column.
class RaycasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildTables(*state);
        state->errorTrapInstalled = 1;
        for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
            for (int y = 0; y < GameState::MAP_ROWS; ++y) {
                const bool border = x == 0 || y == 0 || x == GameState::MAP_COLUMNS - 1 || y == GameState::MAP_ROWS - 1;
                state->WorldMap(x, y) = border ? BORDER : 0;
                state->FloorMap(x, y) = static_cast<int16_t>(100 + x);
                state->CeilingMap(x, y) = static_cast<int16_t>(30 + x);
            }
        for (int u = 0; u < 64; ++u)
            for (int v = 0; v < 64; ++v) {
                state->TextureBank(1, u, v) = static_cast<int16_t>(v + 64 * (u % 4));
                state->TextureBank(2, u, v) = static_cast<int16_t>(u);
            }
        state->FrameBuffer.fill(UNTOUCHED);
    }

    // The tables as the test has written them proven, as the game proves them where it writes them.
    ViewPaths render(float x, float y, int16_t angle)
    {
        proveViewTables(*state);
        return renderView(*state, machine, x, y, angle);
    }
    uint16_t word(int c, int r) { return state->frameWord(c, r); }

    // Texture 1 as the texel row v of texture column u shows it.
    static int texel(int u, int v) { return v + 64 * (u % 4); }
    static uint16_t texturePair(int leftU, int rightU, int v)
    {
        return static_cast<uint16_t>(texel(rightU, v) * 256 + texel(leftU, v));
    }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    test::HeadlessMachine machine;
};

TEST_F(RaycasterTest, WorkedColumnPair)
{
    state->WorldMap(20, 27) = 1;
    render(17.5f, 27.5f, 0);

    EXPECT_EQ(state->DepthBuffer[160], 2.5f);
    EXPECT_NEAR(state->DepthBuffer[161], 2.500015f, 1e-6f);

    // K = 40: the wall on rows 60 to 139, texel row l from row 60 + (40 l) / 32 on, the later
    // run winning the row two runs share.
    for (int r = 60; r <= 139; ++r) {
        int l = 63;
        while (60 + (40 * l) / 32 > r)
            --l;
        EXPECT_EQ(word(80, r), texturePair(31, 32, l)) << "row " << r;
    }
    EXPECT_EQ(word(80, 60), texturePair(31, 32, 0));
    EXPECT_EQ(word(80, 138), texturePair(31, 32, 63));
    EXPECT_EQ(word(80, 139), texturePair(31, 32, 63));

    // Floor and ceiling from the cells under the ray: x = 19 out to row 165, then 18.
    for (int j = 41; j <= 92; ++j) {
        const int cell = j <= 66 ? 19 : 18;
        EXPECT_EQ(word(80, 99 + j), pair(100 + cell)) << "floor row " << 99 + j;
        EXPECT_EQ(word(80, 100 - j), pair(30 + cell)) << "ceiling row " << 100 - j;
    }
}

// The fast loops are taken only where no statement can fail; elsewhere the trap still abandons
// just the failing statement. A floor colour that is no colour loses its floor rows, and only
// those; a texel that is no colour abandons the rest of the wall from its texel row on.
TEST_F(RaycasterTest, AFloorCellThatIsNoColourLosesOnlyItsOwnFloorRows)
{
    state->WorldMap(20, 27) = 1;
    state->FloorMap(19, 27) = 300;
    render(17.5f, 27.5f, 0);
    for (int j = 41; j <= 92; ++j) {
        const int cell = j <= 66 ? 19 : 18;
        EXPECT_EQ(word(80, 99 + j), cell == 19 ? UNTOUCHED : pair(100 + cell)) << "floor row " << 99 + j;
        EXPECT_EQ(word(80, 100 - j), pair(30 + cell)) << "ceiling row " << 100 - j;
    }
    EXPECT_EQ(word(80, 60), texturePair(31, 32, 0));
}

TEST_F(RaycasterTest, ATexelThatIsNoColourAbandonsTheRestOfItsWall)
{
    state->WorldMap(20, 27) = 1;
    state->TextureBank(1, 32, 40) = 300;
    render(17.5f, 27.5f, 0);
    // Texel row 40 starts on row 60 + (40 x 40) / 32 = 110.
    for (int r = 60; r <= 139; ++r) {
        int l = 63;
        while (60 + (40 * l) / 32 > r)
            --l;
        EXPECT_EQ(word(80, r), l < 40 ? texturePair(31, 32, l) : UNTOUCHED) << "row " << r;
    }
    EXPECT_EQ(word(80, 140), pair(100 + 19));
}

// The rays run unchecked only where the map's border is all walls, no cell is negative and the eye
// stands inside the border; a map that breaks any of these (behind the eye, where no ray goes)
// takes the checked rays, which must draw the very same view, walls, corners and floor alike.
TEST_F(RaycasterTest, CheckedRaysDrawWhatTheUncheckedOnesDo)
{
    for (const auto& [x, y] : {std::pair{20, 27}, std::pair{24, 12}, std::pair{25, 13}, std::pair{31, 18}})
        state->WorldMap(x, y) = 1;
    struct Break {
        const char* name;
        int x, y;
        int16_t value;
    };
    for (const Break& change : {Break{"an opening in the border", 0, 15, 0}, Break{"a negative cell", 5, 15, -1}}) {
        SCOPED_TRACE(change.name);
        for (const int16_t angle : {int16_t{0}, int16_t{37}, int16_t{1750}, int16_t{255}}) {
            const int16_t kept = state->WorldMap(change.x, change.y);
            ASSERT_EQ(render(10.5f, 15.25f, angle).count(ViewPath::RayFast), 160);
            const std::vector<uint16_t> unchecked(state->FrameBuffer.begin(), state->FrameBuffer.end());
            state->WorldMap(change.x, change.y) = change.value;
            state->FrameBuffer.fill(UNTOUCHED);
            ASSERT_EQ(render(10.5f, 15.25f, angle).count(ViewPath::RayChecked), 160);
            const std::vector<uint16_t> checked(state->FrameBuffer.begin(), state->FrameBuffer.end());
            state->WorldMap(change.x, change.y) = kept;
            EXPECT_EQ(checked, unchecked) << "angle " << angle;
        }
    }
}

// The unchecked walk takes the steps that keep the cell along the axis its step crosses least
// often, and meet an open cell, in a loop of their own. A negative cell in the middle of a block of walls,
// where no ray goes, sends every ray down the checked walk, which must meet the very same cells:
// pillars and a wall line seen from everywhere, at angles on and off the axes and the diagonals,
// past corners on both sides.
TEST_F(RaycasterTest, UncheckedRaysMeetTheCellsTheCheckedOnesDo)
{
    for (int x = 4; x < GameState::MAP_COLUMNS - 4; x += 5)
        for (int y = 4; y < GameState::MAP_ROWS - 4; y += 4)
            state->WorldMap(x, y) = static_cast<int16_t>(x % 3 == 0 ? 12 : 1 + x % 2);
    for (int y = 9; y < 21; ++y)
        state->WorldMap(31, y) = 2;
    for (int x = 40; x <= 42; ++x)
        for (int y = 2; y <= 4; ++y)
            state->WorldMap(x, y) = BORDER;
    struct Eye {
        float x, y;
    };
    for (const Eye eye : {Eye{10.5f, 15.5f}, Eye{1.2f, 1.3f}, Eye{27.51f, 14.49f}, Eye{57.9f, 27.8f}, Eye{33.0f, 12.0f},
             Eye{45.25f, 6.75f}}) {
        for (int angle = 0; angle < 1800; angle += 11) {
            for (const int offset : {0, 1, 5}) {
                const auto viewAngle = static_cast<int16_t>((angle + offset) % 1800);
                state->WorldMap(41, 3) = BORDER;
                state->FrameBuffer.fill(UNTOUCHED);
                const ViewPaths unchecked = render(eye.x, eye.y, viewAngle);
                const std::vector<uint16_t> uncheckedFrame(state->FrameBuffer.begin(), state->FrameBuffer.end());
                const std::vector<float> uncheckedDepths(state->DepthBuffer.begin(), state->DepthBuffer.end());
                state->WorldMap(41, 3) = -1;
                state->FrameBuffer.fill(UNTOUCHED);
                const ViewPaths checked = render(eye.x, eye.y, viewAngle);
                ASSERT_EQ(unchecked.count(ViewPath::RayFast), 160);
                ASSERT_EQ(checked.count(ViewPath::RayChecked), 160);
                EXPECT_EQ(std::vector<float>(state->DepthBuffer.begin(), state->DepthBuffer.end()), uncheckedDepths)
                    << "eye " << eye.x << ", " << eye.y << ", angle " << viewAngle;
                EXPECT_EQ(std::vector<uint16_t>(state->FrameBuffer.begin(), state->FrameBuffer.end()), uncheckedFrame)
                    << "eye " << eye.x << ", " << eye.y << ", angle " << viewAngle;
            }
        }
    }
}

// Where every column's angle, ColumnAngle[i] + viewAngle + 1800, lies in 0 to 3599, the ray angle
// is that sum less 1800 from 1800 on; elsewhere the checked remainder is taken. The same view
// angle a turn or two further on (1800 or 3600 more) takes the checked path and must draw the very
// same view: from the lowest view angle of the fast path to the highest and just past it.
TEST_F(RaycasterTest, RayAnglesOfTheFastPathAreTheCheckedRemainders)
{
    for (const auto& [x, y] : {std::pair{20, 27}, std::pair{24, 12}, std::pair{12, 18}, std::pair{4, 13}})
        state->WorldMap(x, y) = 1;
    const auto [lowest, highest] = std::minmax_element(state->ColumnAngle.data(), state->ColumnAngle.data() + 320);
    const int least = *lowest;
    const int greatest = *highest;
    int fastViews = 0;
    int checkedViews = 0;
    for (const int viewAngle : {-1800 - least, -1799 - least, -greatest, 0, 900, 1799 - greatest, 1800 - greatest}) {
        std::vector<std::pair<std::vector<uint16_t>, std::vector<float>>> views;
        for (const int turns : {0, 1, 2}) {
            state->FrameBuffer.fill(UNTOUCHED);
            const int drawn = viewAngle + 1800 * turns;
            const ViewPaths paths = render(10.5f, 15.25f, static_cast<int16_t>(drawn));
            const bool inRange = least + drawn + 1800 >= 0 && greatest + drawn + 1800 < 3600;
            EXPECT_EQ(paths.count(inRange ? ViewPath::RayAngleFast : ViewPath::RayAngleChecked), 320) << drawn;
            (inRange ? fastViews : checkedViews) += 1;
            views.emplace_back(std::vector<uint16_t>(state->FrameBuffer.begin(), state->FrameBuffer.end()),
                std::vector<float>(state->DepthBuffer.begin(), state->DepthBuffer.end()));
        }
        EXPECT_EQ(views[1], views[0]) << "view angle " << viewAngle;
        EXPECT_EQ(views[2], views[0]) << "view angle " << viewAngle;
    }
    EXPECT_GT(fastViews, 0);
    EXPECT_GT(checkedViews, 0);
}

// The texture column is the fraction of `along` times 63.9, rounded down, taken from 63 where
// flipped. From 0 to below 2^23 it is worked out by truncation: it must agree with the floor there,
// at the edges of each cell and of that range, and beyond it the floor's checks still raise.
TEST(TextureColumn, IsTheFloorOfTheFractionTimes639)
{
    const auto checked = [](float along, bool flipped) -> int {
        const int column = static_cast<int>(std::floor((along - std::floor(along)) * 63.9f));
        return flipped ? 63 - column : column;
    };
    const float belowWhole = std::nextafter(8388608.0f, 0.0f);
    for (const float along : {0.0f, -0.0f, 1e-30f, std::nextafter(1.0f, 0.0f), 1.0f, 0.5f, 0.015625f, 0.0156249f,
             std::nextafter(27.0f, 0.0f), 27.0f, 27.000002f, 59.99999f, 1000000.5f, std::nextafter(belowWhole, 0.0f),
             belowWhole, 8388608.0f, 1e20f, -1e-30f, -0.25f, std::nextafter(-1.0f, 0.0f), -1.0f, -30.75f, -1e20f}) {
        for (const bool flipped : {false, true}) {
            const int column = textureColumnAt(along, flipped);
            EXPECT_EQ(column, checked(along, flipped)) << along << (flipped ? " flipped" : "");
            EXPECT_TRUE(column >= 0 && column <= 63) << along;
        }
    }
    for (const float along : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
             -std::numeric_limits<float>::infinity()})
        EXPECT_THROW(textureColumnAt(along, false), RunError) << along;
}

// The fast floor loop draws the rows next to the horizon (j below 24) from each row's own cell
// and the rest in runs of one cell, each run's end worked out by a division; the checked loop
// finds every row's cell. A floor colour that is no colour, under the middle of a block of walls
// where no row looks, sends every column down the checked loop, which must draw the very same
// view. Neighbouring cells differ in both colours, so a row given a neighbour's cell shows.
TEST_F(RaycasterTest, FastFloorRunsDrawWhatTheCheckedLoopDoes)
{
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y) {
            state->FloorMap(x, y) = static_cast<int16_t>((7 * x + 13 * y) % 256);
            state->CeilingMap(x, y) = static_cast<int16_t>((11 * x + 5 * y + 3) % 256);
        }
    for (int x = 2; x <= 4; ++x)
        for (int y = 2; y <= 4; ++y)
            state->WorldMap(x, y) = BORDER;
    const int16_t kept = state->FloorMap(3, 3);
    struct Eye {
        float x, y;
    };
    for (const Eye eye :
        {Eye{10.5f, 15.5f}, Eye{30.01f, 14.99f}, Eye{45.996f, 7.004f}, Eye{20.25f, 22.75f}, Eye{12.0f, 9.0f}}) {
        for (int angle = 0; angle < 1800; angle += 45) {
            for (const int offset : {0, 1, 44}) {
                const auto viewAngle = static_cast<int16_t>((angle + offset) % 1800);
                state->FloorMap(3, 3) = kept;
                state->FrameBuffer.fill(UNTOUCHED);
                EXPECT_GT(render(eye.x, eye.y, viewAngle).count(ViewPath::FloorAlongRows), 0);
                const std::vector<uint16_t> fastFrame(state->FrameBuffer.begin(), state->FrameBuffer.end());
                state->FloorMap(3, 3) = 300;
                state->FrameBuffer.fill(UNTOUCHED);
                EXPECT_EQ(render(eye.x, eye.y, viewAngle).count(ViewPath::FloorAlongRows), 0);
                const std::vector<uint16_t> checked(state->FrameBuffer.begin(), state->FrameBuffer.end());
                EXPECT_EQ(fastFrame, checked) << "eye " << eye.x << ", " << eye.y << ", angle " << viewAngle;
            }
        }
    }
}

// Column 139 looks along angle 41, where round(cos x factor x 256) is 25407, a hair above
// 25406.5. Row 102 then meets the floor at (747 + 25407 / 3) / 256 = 36 exactly; a step one
// short would stop in cell 35.
TEST_F(RaycasterTest, FloorStepIsRoundedFromTheExactProduct)
{
    render(747.0f / 256.0f, 15.5f, 62);
    ASSERT_EQ(state->ColumnAngle[139] + 62, 41);
    EXPECT_EQ(word(69, 102), pair(100 + 36));
    EXPECT_EQ(word(69, 97), pair(30 + 36));
}

TEST_F(RaycasterTest, EveryViewRowIsRewrittenAndNothingElse)
{
    state->WorldMap(20, 27) = 1;
    state->WorldMap(15, 20) = 2;
    state->WorldMap(25, 24) = 12;
    render(17.5f, 27.5f, 1350);
    for (int c = 0; c < 160; ++c) {
        for (int r = 0; r < 200; ++r) {
            const bool view = r >= 8 && r <= 191;
            EXPECT_EQ(word(c, r) != UNTOUCHED, view) << "word " << c << ", row " << r;
        }
    }
}

// A wall 3.2 cells ahead gives K = 31, 3.125 cells ahead K = 32.
TEST_F(RaycasterTest, K31TakesTheFarPath)
{
    state->WorldMap(21, 27) = 1;
    render(17.8f, 27.5f, 0);
    ASSERT_EQ(std::nearbyint(state->ColumnFactor[161] / state->DepthBuffer[161]), 31);
    for (int r = 69; r <= 130; ++r)
        EXPECT_EQ(word(80, r), texturePair(31, 32, (r - 69) * 63 / 61)) << "row " << r;
    EXPECT_EQ(word(80, 130), texturePair(31, 32, 63));
    EXPECT_EQ(word(80, 68), pair(30 + 20));
    EXPECT_EQ(word(80, 131), pair(100 + 20));
}

TEST_F(RaycasterTest, K32TakesTheNearPathAndItsLastRunCoversTheFirstFloorRow)
{
    state->WorldMap(21, 27) = 1;
    render(17.875f, 27.5f, 0);
    ASSERT_EQ(std::nearbyint(state->ColumnFactor[161] / state->DepthBuffer[161]), 32);
    for (int r = 68; r <= 131; ++r)
        EXPECT_EQ(word(80, r), texturePair(31, 32, r - 68)) << "row " << r;
    EXPECT_EQ(word(80, 132), texturePair(31, 32, 63));
    EXPECT_EQ(word(80, 67), pair(30 + 20));
    EXPECT_EQ(word(80, 133), pair(100 + 20));
}

// The fast near-wall loop writes each row once from a table up to half height 159, and above it
// paints each run over the one before, unchecked, as the checked loop does. An entry of the colour-word
// table that is not its colour shifted (a colour no texel of texture 3 has) sends every wall down
// the checked loop, which must draw the very same view: half heights from 31 to thousands, the
// runs' ends and the view's edges at every offset.
TEST_F(RaycasterTest, FastNearWallsDrawWhatTheCheckedLoopDoes)
{
    for (int u = 0; u < 64; ++u)
        for (int v = 0; v < 64; ++v)
            state->TextureBank(3, u, v) = static_cast<int16_t>(v + 64 * (u % 2));
    for (int y = 1; y < GameState::MAP_ROWS - 1; ++y)
        state->WorldMap(21, y) = 3;
    const int16_t kept = state->ColourHighWord[200];
    for (const float distance :
        {3.2f, 3.1f, 2.9f, 2.0f, 1.37f, 1.0f, 0.7f, 0.64f, 0.6f, 0.5f, 0.3f, 0.1f, 0.03f, 0.01f}) {
        for (const int16_t angle : {int16_t{0}, int16_t{40}, int16_t{1770}}) {
            const float x = 21.0f - distance;
            state->ColourHighWord[200] = kept;
            state->FrameBuffer.fill(UNTOUCHED);
            const ViewPaths fast = render(x, 15.3f, angle);
            EXPECT_GT(fast.count(ViewPath::WallFast), 0);
            EXPECT_EQ(fast.count(ViewPath::WallChecked), 0);
            const std::vector<uint16_t> fastFrame(state->FrameBuffer.begin(), state->FrameBuffer.end());
            state->ColourHighWord[200] = angle == 40 ? int16_t{0x0100} : INT16_MAX;
            state->FrameBuffer.fill(UNTOUCHED);
            const ViewPaths poisoned = render(x, 15.3f, angle);
            EXPECT_EQ(poisoned.count(ViewPath::WallFast), 0);
            EXPECT_EQ(poisoned.count(ViewPath::WallChecked), fast.count(ViewPath::WallFast));
            const std::vector<uint16_t> checked(state->FrameBuffer.begin(), state->FrameBuffer.end());
            EXPECT_EQ(fastFrame, checked) << "distance " << distance << ", angle " << angle;
        }
    }
}

// A texel whose colour's high word is not the colour shifted is drawn with that high word, down
// the checked loop: near and far, the pair is the table's word plus the left texel.
TEST_F(RaycasterTest, AHighWordNotTheColourShiftedIsDrawnAsTheTableHasIt)
{
    for (int u = 0; u < 64; ++u)
        for (int v = 0; v < 64; ++v)
            state->TextureBank(3, u, v) = 5;
    for (int y = 1; y < GameState::MAP_ROWS - 1; ++y)
        state->WorldMap(21, y) = 3;
    state->ColourHighWord[5] = int16_t{0x0700};
    for (const float distance : {5.0f, 1.0f}) {
        const ViewPaths taken = render(21.0f - distance, 15.3f, 0);
        EXPECT_EQ(taken.count(ViewPath::WallFast), 0);
        EXPECT_GT(taken.count(ViewPath::WallChecked), 0);
        EXPECT_EQ(word(80, 100), 0x0705) << "distance " << distance;
    }
}

TEST_F(RaycasterTest, CloseWallsFillTheWholeView)
{
    state->WorldMap(18, 27) = 12;
    state->WorldMap(18, 26) = 1;
    render(17.5f, 27.5f, 0);
    for (int r = 8; r <= 191; ++r)
        EXPECT_EQ(word(80, r), pair(12)) << "row " << r;

    // The textured wall one cell to the left of the view (K well above 92): clamped runs.
    render(17.5f, 26.5f, 0);
    for (int r = 8; r <= 191; ++r) {
        EXPECT_NE(word(80, r), UNTOUCHED) << "row " << r;
        EXPECT_EQ(highByte(word(80, r)) / 64, 0) << "row " << r;  // texture column 32
    }
    EXPECT_LT(lowByte(word(80, 8)) % 64, lowByte(word(80, 191)) % 64);
}

// Solid-colour walls are painted when the call ends, wide runs of them a row at a time over the rows
// all of them cover and each its own rows beyond: every column still shows its wall on exactly
// its rows, 100 - K to K + 99 within the view, whatever the heights of its neighbours.
TEST_F(RaycasterTest, SolidWallsCoverExactlyTheirOwnRows)
{
    for (int y = 1; y < GameState::MAP_ROWS - 1; ++y)
        state->WorldMap(25, y) = 12;
    struct View {
        float x, y;
        int16_t angle;
    };
    for (const View view : {View{17.5f, 15.5f, 0}, View{17.5f, 15.5f, 120}, View{22.3f, 9.7f, 1690},
             View{24.2f, 15.5f, 30}, View{24.9f, 20.1f, 1780}}) {
        state->FrameBuffer.fill(UNTOUCHED);
        render(view.x, view.y, view.angle);
        int walls = 0;
        for (int c = 0; c < 160; ++c) {
            const double height = std::nearbyint(state->ColumnFactor[2 * c + 1] / state->DepthBuffer[2 * c + 1]);
            if (height < 1)
                continue;
            const int first = std::max(100 - static_cast<int>(height), 8);
            const int last = std::min(99 + static_cast<int>(height), 191);
            if (word(c, 100) != pair(12))
                continue;  // a neighbouring face's texture or the border
            ++walls;
            for (int r = 8; r <= 191; ++r)
                EXPECT_EQ(word(c, r) == pair(12), r >= first && r <= last)
                    << "angle " << view.angle << ", word " << c << ", row " << r;
        }
        EXPECT_GT(walls, 20) << "angle " << view.angle;
    }
}

// The colour-cycling wall gives every word column its own word: the rows all of a wide run
// cover, painted eight columns at a time, and each column's rows beyond them show the column's
// own word, in runs from 69 columns wide to the whole view, most of them no multiple of eight.
TEST_F(RaycasterTest, WideRunsOfSolidWallsShowEachColumnsOwnWord)
{
    for (int y = 1; y < GameState::MAP_ROWS - 1; ++y)
        state->WorldMap(25, y) = 17;
    for (int y = 1; y <= 12; ++y)
        state->WorldMap(24, y) = BORDER;
    struct View {
        float x, y;
        int16_t angle;
    };
    for (const View view : {View{17.5f, 15.5f, 0}, View{22.3f, 18.7f, 1690}, View{24.2f, 15.5f, 30},
             View{24.9f, 20.1f, 1780}, View{23.1f, 13.2f, 60}, View{21.0f, 16.0f, 1760}, View{24.6f, 14.0f, 0}}) {
        state->FrameBuffer.fill(UNTOUCHED);
        render(view.x, view.y, view.angle);
        int walls = 0;
        for (int c = 0; c < 160; ++c) {
            const double height = std::nearbyint(state->ColumnFactor[2 * c + 1] / state->DepthBuffer[2 * c + 1]);
            const uint16_t own = word(c, 100);
            if (height < 1 || own == pair(BORDER) || lowByte(own) != highByte(own))
                continue;
            ++walls;
            const int first = std::max(100 - static_cast<int>(height), 8);
            const int last = std::min(99 + static_cast<int>(height), 191);
            for (int r = first; r <= last; ++r)
                EXPECT_EQ(word(c, r), own) << "angle " << view.angle << ", word " << c << ", row " << r;
        }
        EXPECT_GT(walls, 12) << "angle " << view.angle;
    }
}

TEST_F(RaycasterTest, CyclingWallColourRunsWithThePositionAndTheClock)
{
    state->WorldMap(20, 27) = 17;
    // T = 360000 at the start of the headless clock; the hit lies 27.5087 cells down the face.
    render(17.5f, 27.5f, 0);
    EXPECT_EQ(word(80, 100), pair(361100 % 256));
    EXPECT_EQ(word(80, 60), pair(361100 % 256));
    EXPECT_EQ(word(80, 59), pair(30 + 19));

    for (int frame = 0; frame < 7; ++frame)
        machine.idle();  // 0.1 s later, one step of the clock at a time: one colour on
    render(17.5f, 27.5f, 0);
    EXPECT_EQ(word(80, 100), pair(361101 % 256));
}

// Column 161 meets the face 27.04974 cells down: 1081.9897 + 360000 is colour 361081. Summed in
// single, 361081.9897 would round up to 361082.
TEST_F(RaycasterTest, CyclingWallColourIsTheFloorOfTheExactSum)
{
    state->WorldMap(20, 27) = 17;
    render(17.5f, 27.041015625f, 0);
    EXPECT_EQ(word(80, 100), pair(361081 % 256));
}

// Through a grid corner whose side cell a, on the row the ray moves into, is a wall.
TEST_F(RaycasterTest, CornerStepOrderDecidesWhetherSideCellAStopsTheRay)
{
    state->WorldMap(10, 11) = 1;  // a
    state->WorldMap(12, 12) = 1;  // the corner cell of the second corner step

    // Order 1: the column line comes first, the ray passes through b and goes on to (12, 12),
    // entered through its row line y = 12.
    render(10.5f, 10.4f, 225);
    EXPECT_NEAR(state->DepthBuffer[160], 1.6f / 0.70710677f, 1e-5f);

    // Order -1 and 0: the row line comes first (or both at once): the ray stops on a, at its
    // row line y = 11.
    render(10.4f, 10.5f, 225);
    EXPECT_NEAR(state->DepthBuffer[160], 0.5f / 0.70710677f, 1e-5f);
    render(10.5f, 10.5f, 225);
    EXPECT_NEAR(state->DepthBuffer[160], 0.5f / 0.70710677f, 1e-5f);
}

// Along angle 1054 from this eye the ray steps from cell (11, 11) to (10, 10) under 1e-6 cell
// beside the corner, on the side of the column line x = 11: it passes b = (10, 11), not the
// wall a = (11, 10), and goes on to the border.
TEST_F(RaycasterTest, CornerStepOrderIsTheTrueSideEvenAHairFromTheCorner)
{
    state->WorldMap(11, 10) = 1;
    const float x = 0x1.7634b6p+4f;  // 23.38787
    const float y = 0x1.262572p+4f;  // 18.38414
    render(x, y, 1054);
    const float faceOfA = (11.0f - y) / state->SineTable[1054];
    EXPECT_GT(state->DepthBuffer[160], faceOfA + 1.0f);
}

TEST_F(RaycasterTest, TextureRunsLeftToRightOnAllFourKindsOfFace)
{
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y)
            if (state->WorldMap(x, y) != 0)
                state->WorldMap(x, y) = 2;
    for (const int16_t angle : {0, 450, 900, 1350}) {
        render(30.5f, 15.5f, angle);
        int previous = lowByte(word(75, 100));
        for (int c = 75; c <= 85; ++c) {
            for (const int u : {lowByte(word(c, 100)), highByte(word(c, 100))}) {
                const int rise = (u - previous + 64) % 64;
                EXPECT_LE(rise, 8) << "angle " << angle << ", word " << c;
                previous = u;
            }
        }
    }
}

// Column 158 looks along 1799 and hits the row-0 face from below; column 159 looks along 0,
// where the sine is the patch value 1e-7, and reuses that face.
TEST_F(RaycasterTest, PairStraddlingAFaceDirectionShowsNoWallInItsOddColumn)
{
    render(1.5f, 1.1f, 1);
    EXPECT_NEAR(state->DepthBuffer[158], 0.1f / 0.0034906f, 0.01f);
    EXPECT_LT(state->DepthBuffer[159], -1e5f);

    // K = 0: floor and ceiling from the horizon out. The rows next to the horizon look at a
    // cell 100 columns away, outside the map: those statements are abandoned and the rows keep
    // what they held.
    EXPECT_EQ(word(79, 99), UNTOUCHED);
    EXPECT_EQ(word(79, 100), UNTOUCHED);
    for (int j = 2; j <= 92; ++j) {
        const int cell = (384 + 25600 / j) / 256;
        EXPECT_EQ(word(79, 99 + j), pair(100 + cell)) << "floor row " << 99 + j;
        EXPECT_EQ(word(79, 100 - j), pair(30 + cell)) << "ceiling row " << 100 - j;
    }
}

// The columns before the straddling pair are drawn when its error leaves the call, the solid-colour
// walls that fill the whole view among them (the border, a tenth of a cell away).
TEST_F(RaycasterTest, WithoutTheTrapTheStraddlingPairsErrorTravelsUp)
{
    render(1.5f, 1.1f, 1);
    ASSERT_EQ(word(10, 8), pair(BORDER));
    ASSERT_EQ(word(10, 191), pair(BORDER));
    const std::vector<uint16_t> trapped(state->FrameBuffer.begin(), state->FrameBuffer.end());
    state->FrameBuffer.fill(UNTOUCHED);
    state->errorTrapInstalled = 0;
    EXPECT_THROW(render(1.5f, 1.1f, 1), RunError);
    for (int c = 0; c < 79; ++c)
        for (int r = 8; r <= 191; ++r)
            ASSERT_EQ(word(c, r), trapped[static_cast<std::size_t>(r * 160 + c)]) << "word " << c << ", row " << r;
}

}  // namespace
}  // namespace bf
