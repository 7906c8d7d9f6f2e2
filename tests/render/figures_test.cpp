#include "render/figures.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "render/trig_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace bf {
namespace {

constexpr uint8_t BACKGROUND = 238;
constexpr float FAR_WALL = 50.0f;

using Spans = std::map<int, std::pair<int, int>>;  // column -> (top row, bottom row)

uint8_t pixel(const GameState& state, int x, int y)
{
    const uint16_t word = state.FrameBuffer[y * 160 + x / 2];
    return static_cast<uint8_t>(x % 2 != 0 ? word >> 8 : word & 0xFF);
}

// Every column that was painted, as one run of rows; a broken run fails the test.
Spans paintedSpans(const GameState& state)
{
    Spans spans;
    for (int x = 0; x < 320; ++x) {
        int top = -1, bottom = -1, count = 0;
        for (int y = 0; y < 200; ++y) {
            if (pixel(state, x, y) != BACKGROUND) {
                if (top < 0)
                    top = y;
                bottom = y;
                ++count;
            }
        }
        if (count > 0) {
            EXPECT_EQ(count, bottom - top + 1) << "column " << x << " is not one run";
            spans[x] = {top, bottom};
        }
    }
    return spans;
}

// Every column in which some pixel was painted.
std::set<int> paintedColumns(const GameState& state)
{
    std::set<int> columns;
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < 200; ++y) {
            if (pixel(state, x, y) != BACKGROUND) {
                columns.insert(x);
                break;
            }
        }
    }
    return columns;
}

// The path a figure took, as the cases write it: F fast, C checked, - neither (not drawn); the
// two at once would be a fault.
char pathOf(const FigurePaths& taken)
{
    const bool fast = taken.took(FigurePath::Fast), checked = taken.took(FigurePath::Checked);
    return fast && checked ? '2' : fast ? 'F' : checked ? 'C' : '-';
}

class FiguresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildTables(s);
        s.FrameBuffer.fill(BACKGROUND * 257);
        s.DepthBuffer.fill(FAR_WALL);
        const int16_t colours[] = {0, 6, 2, 1, 0, 4};
        for (int k = 0; k < 6; ++k)
            s.FigureColours[k] = colours[k];
        proveFigureColours(s);
    }

    // Enemy n, alive, at scale 1 with its top left corner at (x, y).
    void placeEnemy(int n, float x, float y, float depth, float scale = 1.0f)
    {
        s.Enemy[n].health = 100;
        s.Enemy[n].screenX = x;
        s.Enemy[n].screenY = y;
        s.Enemy[n].scale = scale;
        s.DrawList.depth[n] = depth;
    }

    // For a fast path beside its checked one: every word of the buffer different, so that a word
    // painted where it should not be shows; one wall column (-1: none) in front of the far wall.
    void prepareCase(int wallColumn, float wallDepth, int16_t spanBothPixels)
    {
        for (int k = 0; k < 160 * 200; ++k)
            s.FrameBuffer[k] = static_cast<uint16_t>(k * 40503 + 17);
        s.DepthBuffer.fill(FAR_WALL);
        if (wallColumn >= 0)
            s.DepthBuffer[wallColumn] = wallDepth;
        s.spanBothPixels = spanBothPixels;
    }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    GameState& s = *state;
};

TEST_F(FiguresTest, BoxRoundsItsEndsAndHidesBehindWallsAtItsOwnDepth)
{
    s.DepthBuffer[11] = 5.0f;  // exactly the box's depth: hidden
    s.DepthBuffer[13] = 4.0f;  // nearer: hidden
    int16_t top = 50, bottom = 60;
    // 10.5 and 14.5 round to the even neighbours 10 and 14.
    drawBox(s, 10.5f, top, 14.5f, bottom, 3, 5.0f);
    EXPECT_EQ(paintedSpans(s), (Spans{{10, {50, 60}}, {12, {50, 60}}, {14, {50, 60}}}));
    EXPECT_EQ(pixel(s, 12, 55), 3);
}

TEST_F(FiguresTest, BoxClampsItsRowsInPlaceAndDrawsOnlyTheVisibleColumns)
{
    int16_t top = 3, bottom = 250;
    drawBox(s, -5000.0f, top, 5000.0f, bottom, 9, 1.0f);
    EXPECT_EQ(top, 8);
    EXPECT_EQ(bottom, 191);
    const Spans spans = paintedSpans(s);
    ASSERT_EQ(spans.size(), 320u);
    for (const auto& [column, rows] : spans)
        EXPECT_EQ(rows, std::make_pair(8, 191)) << "column " << column;

    s.FrameBuffer.fill(BACKGROUND * 257);
    top = 20;
    bottom = 30;
    drawBox(s, 40.0f, top, 39.0f, bottom, 9, 1.0f);
    EXPECT_TRUE(paintedSpans(s).empty());
}

TEST_F(FiguresTest, BallShapesBySmallRadius)
{
    drawBall(s, 100, 50, 0, 7, 1.0f);
    EXPECT_TRUE(paintedSpans(s).empty());

    drawBall(s, 100, 50, 1, 7, 1.0f);
    EXPECT_EQ(paintedSpans(s), (Spans{{100, {49, 51}}}));

    s.FrameBuffer.fill(BACKGROUND * 257);
    drawBall(s, 101, 50, 2, 7, 1.0f);
    EXPECT_EQ(paintedSpans(s), (Spans{{100, {49, 51}}, {101, {48, 52}}, {102, {49, 51}}}));
    EXPECT_EQ(pixel(s, 101, 52), 7);
}

TEST_F(FiguresTest, BallHalfHeightFollowsTheEllipse)
{
    // r = 5: h = round(0.8 * 5 * sqrt(1 - d^2 / 25)) = 4, 4, 4, 3, 2 for d = 0..4.
    drawBall(s, 160, 100, 5, 7, 1.0f);
    const Spans expected = {{156, {98, 102}}, {157, {97, 103}}, {158, {96, 104}}, {159, {96, 104}}, {160, {96, 104}},
        {161, {96, 104}}, {162, {96, 104}}, {163, {97, 103}}, {164, {98, 102}}};
    EXPECT_EQ(paintedSpans(s), expected);
}

TEST_F(FiguresTest, BallOffTheLeftOrRightEdge)
{
    // Ends at 1776 and 1814: neither is a screen column, although 1814 is 14 past a full turn.
    drawBall(s, 1795, 100, 20, 7, 1.0f);
    EXPECT_TRUE(paintedSpans(s).empty());

    // Ends at 311 and 349: one visible end, so columns are tested one by one.
    drawBall(s, 330, 100, 20, 7, 1.0f);
    const Spans spans = paintedSpans(s);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.begin()->first, 311);
    EXPECT_EQ(spans.rbegin()->first, 319);
    EXPECT_EQ(spans.size(), 9u);
}

TEST_F(FiguresTest, BallWithTwoVisibleEndsPaintsOverANearerWallBetweenThem)
{
    s.DepthBuffer[100] = 1.0f;
    drawBall(s, 100, 100, 5, 7, 3.0f);  // ends 96 and 104 visible
    EXPECT_EQ(paintedSpans(s).count(100), 1u);
    EXPECT_EQ(paintedSpans(s).size(), 9u);

    // With the left end hidden, every column is tested: the wall column stays.
    s.FrameBuffer.fill(BACKGROUND * 257);
    s.DepthBuffer[96] = 3.0f;
    drawBall(s, 100, 100, 5, 7, 3.0f);
    const Spans spans = paintedSpans(s);
    EXPECT_EQ(spans.count(96), 0u);
    EXPECT_EQ(spans.count(100), 0u);
    EXPECT_EQ(spans.size(), 7u);

    // Both ends exactly at the ball's depth: nothing.
    s.FrameBuffer.fill(BACKGROUND * 257);
    s.DepthBuffer[104] = 3.0f;
    drawBall(s, 100, 100, 5, 7, 3.0f);
    EXPECT_TRUE(paintedSpans(s).empty());
}

TEST_F(FiguresTest, EnemyIsBuiltFromItsBoxesInItsColours)
{
    placeEnemy(3, 100.0f, 50.0f, 5.0f);
    drawEnemy(s, 3);
    struct Probe {
        int dx, dy;
        uint8_t colour;
        const char* part;
    };
    const Probe probes[] = {
        {20, 1, 0, "top of the head"},
        {16, 7, 6, "head"},
        {20, 20, 3, "body"},
        {2, 15, 3, "arm"},
        {2, 30, 3, "lower arm"},
        {12, 60, 1, "leg"},
        {20, 45, 1, "between legs"},
        {8, 72, 0, "foot"},
        {10, 37, 6, "hand"},
        {20, 30, 4, "patch"},
        {18, 3, 0, "eye"},
        {16, 4, 7, "lower eye row"},
        {17, 4, 0, "pupil"},
        {20, 6, 114, "nose"},
        {19, 8, 4, "mouth"},
        {20, 71, BACKGROUND, "gap between the feet"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(s, 100 + p.dx, 50 + p.dy), p.colour) << p.part;
    const std::set<int> columns = paintedColumns(s);
    EXPECT_EQ(*columns.begin(), 100);
    EXPECT_EQ(*columns.rbegin(), 140);
}

TEST_F(FiguresTest, RobotHasGreyHeadAndHandsAndItsOwnBody)
{
    placeEnemy(GameState::ROBOT, 100.0f, 50.0f, 5.0f);
    drawEnemy(s, GameState::ROBOT);
    EXPECT_EQ(pixel(s, 116, 57), 7);
    EXPECT_EQ(pixel(s, 110, 87), 7);
    EXPECT_EQ(pixel(s, 120, 70), 8);
}

TEST_F(FiguresTest, EnemyIsSkippedUnlessAReferenceColumnIsInFront)
{
    placeEnemy(3, 100.0f, 50.0f, 5.0f);
    s.DepthBuffer[100] = 5.0f;  // exactly at the wall: hidden
    s.DepthBuffer[140] = 2.0f;
    drawEnemy(s, 3);
    EXPECT_TRUE(paintedColumns(s).empty()) << "seen through a gap, both edges hidden";

    // Right edge in front: boxes are drawn only where the wall is farther.
    s.DepthBuffer[140] = FAR_WALL;
    s.DepthBuffer[120] = 4.0f;
    drawEnemy(s, 3);
    const std::set<int> columns = paintedColumns(s);
    EXPECT_EQ(columns.count(100), 0u);
    EXPECT_EQ(columns.count(120), 0u);
    EXPECT_EQ(columns.size(), 39u);

    s.FrameBuffer.fill(BACKGROUND * 257);
    s.Enemy[3].health = 0;
    drawEnemy(s, 3);
    EXPECT_TRUE(paintedColumns(s).empty()) << "dead";
}

TEST_F(FiguresTest, EnemyWiderThanTheScreenWithBothEdgesOffIsNotDrawn)
{
    placeEnemy(3, -100.0f, 0.0f, 0.2f, 12.0f);  // edges at -100 and 380
    drawEnemy(s, 3);
    EXPECT_TRUE(paintedColumns(s).empty());
}

TEST_F(FiguresTest, BoxesThatCannotBePlacedAreSkippedUnderTheTrap)
{
    placeEnemy(3, 0.0f, 50.0f, 0.2f, 1.0e6f);
    EXPECT_THROW(drawEnemy(s, 3), RunError);
    s.errorTrapInstalled = 1;
    EXPECT_NO_THROW(drawEnemy(s, 3));
    EXPECT_TRUE(paintedColumns(s).empty());
}

// drawEnemy proves once what every box needs (no rounding overflows, the colours index the tables,
// every column is in front of the wall) and then paints each box as one run; it must leave every
// word the checked boxes leave, each under the trap. The cases sit on both sides of each condition of
// the proof: the bottom row's rounding at 32767 and just past it, a hidden column inside the
// figure or at its edge, a wall at exactly the figure's depth, figure colours at the ends of the
// tables and beyond, a flipped figure, one off either side of the screen, NaN and huge scales.
TEST_F(FiguresTest, FastEnemyLeavesTheWordsOfTheCheckedBoxes)
{
    struct Case {
        const char* what;
        float x, y, scale, depth;
        int wallColumn;  // -1: none
        float wallDepth;
        int16_t spanBothPixels;
        int figureColour;  // -1: as set up
        int16_t figureColourValue;
        const char* paths;  // of enemies 3, 2 and the robot: F fast, C checked, - not drawn
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"plain", 100.0f, 50.0f, 1.0f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"both pixels", 101.0f, 50.0f, 1.3f, 5.0f, -1, 0.0f, 1, -1, 0, "FFF"},
        {"odd placement and scale", 100.6f, 20.3f, 2.7f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"small", 10.2f, 100.4f, 0.11f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"tall, rows clamped", 30.0f, -300.0f, 7.0f, 0.5f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"off the left edge", -20.5f, 60.0f, 1.5f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"off the right edge", 300.5f, 60.0f, 1.5f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"flipped", 200.0f, 60.0f, -1.5f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"left end half a column off", -0.5f, 60.0f, 1.0f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"left end a column and a half off", -1.5f, 60.0f, 1.0f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"right end half a column off", 279.5f, 60.0f, 1.0f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"right end just short of half a column off", 279.49f, 60.0f, 1.0f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"ends on halves of columns and rows", 100.5f, 60.5f, 0.5f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"wall inside", 100.0f, 50.0f, 1.0f, 5.0f, 120, 4.0f, 0, -1, 0, "CCC"},
        {"wall at its depth inside", 100.0f, 50.0f, 1.0f, 5.0f, 121, 5.0f, 0, -1, 0, "CCC"},
        {"wall just beyond its depth", 100.0f, 50.0f, 1.0f, 5.0f, 121, 5.000001f, 0, -1, 0, "CFF"},
        {"wall at the first column", 100.0f, 50.0f, 1.0f, 5.0f, 100, 4.0f, 0, -1, 0, "CCC"},
        {"wall at the third column", 100.0f, 50.0f, 1.0f, 5.0f, 102, 4.0f, 0, -1, 0, "CCC"},
        {"wall at the fourth column", 100.0f, 50.0f, 1.0f, 5.0f, 103, 4.0f, 0, -1, 0, "CCC"},
        {"wall at the last column but one", 100.0f, 50.0f, 1.0f, 5.0f, 139, 4.0f, 0, -1, 0, "CCC"},
        {"wall at the last column", 100.0f, 50.0f, 1.0f, 5.0f, 140, 4.0f, 0, -1, 0, "CCC"},
        {"wall past the last column", 100.0f, 50.0f, 1.0f, 5.0f, 141, 4.0f, 0, -1, 0, "CFF"},
        {"bottom rounds to 32767", 0.0f, 67.0f, 436.0f, 0.2f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"bottom rounds to 32767 from below", 0.0f, 67.4f, 436.0f, 0.2f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"bottom rounds to 32768", 0.0f, 67.5f, 436.0f, 0.2f, -1, 0.0f, 0, -1, 0, "CCC"},
        {"a box's top on screen, its bottom past 32767", 100.0f, -32410.0f, 1630.0f, 0.2f, -1, 0.0f, 0, -1, 0, "CCC"},
        {"top rounds to -32768", 100.0f, -32768.0f, 1.0f, 5.0f, -1, 0.0f, 0, -1, 0, "CFF"},
        {"top rounds to -32769", 100.0f, -32768.6f, 1.0f, 5.0f, -1, 0.0f, 0, -1, 0, "CCC"},
        {"NaN scale", 100.0f, 50.0f, nan, 5.0f, -1, 0.0f, 0, -1, 0, "CCC"},
        {"NaN depth", 100.0f, 50.0f, 1.0f, nan, -1, 0.0f, 0, -1, 0, "---"},
        {"huge scale", 100.0f, 50.0f, 3.0e38f, 5.0f, -1, 0.0f, 0, -1, 0, "CCC"},
        {"figure colour 255", 100.0f, 50.0f, 1.0f, 5.0f, -1, 0.0f, 0, 3, 255, "CCC"},
        {"figure colour 256", 100.0f, 50.0f, 1.0f, 5.0f, -1, 0.0f, 0, 3, 256, "CCC"},
        {"figure colour -1", 100.0f, 50.0f, 1.0f, 5.0f, -1, 0.0f, 0, 1, -1, "CCC"},
        {"unused figure colour 300", 100.0f, 50.0f, 1.0f, 5.0f, -1, 0.0f, 0, 2, 300, "CCC"},
        {"skin of two bytes", 100.0f, 50.0f, 1.0f, 5.0f, -1, 0.0f, 0, 1, 3, "CCF"},
        {"skin of two bytes, both pixels", 101.0f, 50.0f, 1.3f, 5.0f, -1, 0.0f, 1, 1, 3, "FFF"},
        {"top of the head of two bytes", 100.0f, 50.0f, 1.0f, 5.0f, -1, 0.0f, 0, 0, 3, "CCC"},
    };
    s.errorTrapInstalled = 1;
    // High words with low bytes of their own reach the left pixel of a word painted whole.
    s.ColourHighWord[3] = static_cast<int16_t>(0x0381);
    s.ColourHighWord[255] = static_cast<int16_t>(0xFF0F);
    const auto reference = std::make_unique<GameState>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepareCase(c.wallColumn, c.wallDepth, c.spanBothPixels);
        const int16_t keptColour = c.figureColour >= 0 ? s.FigureColours[c.figureColour] : int16_t{0};
        if (c.figureColour >= 0)
            s.FigureColours[c.figureColour] = c.figureColourValue;
        // The colours are proven where they are written, as the world's build proves them.
        proveFigureColours(s);
        // Enemy 3's own colour has a high word of two bytes; every colour of enemy 2 and of the
        // robot paints one byte, unless the case changes a figure colour to one that does not.
        const int enemies[] = {3, 2, GameState::ROBOT};
        for (int e = 0; e < 3; ++e) {
            const int n = enemies[e];
            SCOPED_TRACE(n);
            placeEnemy(n, c.x, c.y, c.depth, c.scale);
            *reference = s;
            EXPECT_EQ(pathOf(drawEnemy(s, n)), c.paths[e]);
            drawEnemyChecked(*reference, n);
            EXPECT_TRUE(std::equal(s.FrameBuffer.begin(), s.FrameBuffer.end(), reference->FrameBuffer.begin()));
            s.Enemy[n].health = 0;
        }
        if (c.figureColour >= 0)
            s.FigureColours[c.figureColour] = keptColour;
    }
}

// drawBall proves once, for a ball with both ends visible, that no column's rows can overflow and
// that its colour indexes the tables and paints one byte, then paints rectangles of bytes; it
// must leave every word drawBallChecked leaves, column by column, and raise where it raises. The
// cases: small and large radii, the centre on either pixel of its word, off either side of the
// screen, one end hidden (every column tested) or both visible over a nearer wall, both pixels,
// the colour at the end of the tables and past them, the centre row at the edge of the proof and
// past it, and colours of one byte up to the widest ball whose ends are both on the screen.
TEST_F(FiguresTest, FastBallLeavesTheWordsOfTheCheckedColumns)
{
    struct Case {
        const char* what;
        int16_t centreColumn, centreRow, radius, colour;
        int wallColumn;  // -1: none
        float wallDepth;
        int16_t spanBothPixels;
        char path;  // F fast, C checked, ! raised
    };
    const Case cases[] = {
        {"radius 0", 100, 50, 0, 7, -1, 0.0f, 0, 'F'},
        {"radius 1", 100, 50, 1, 7, -1, 0.0f, 0, 'F'},
        {"radius 2, odd centre", 101, 50, 2, 7, -1, 0.0f, 0, 'F'},
        {"radius 5", 160, 100, 5, 7, -1, 0.0f, 0, 'F'},
        {"radius 20, odd centre", 161, 100, 20, 4, -1, 0.0f, 0, 'C'},
        {"both pixels", 161, 100, 20, 4, -1, 0.0f, 1, 'F'},
        {"tall, rows clamped", 150, 100, 150, 5, -1, 0.0f, 0, 'F'},
        {"off the left edge", 5, 100, 20, 4, -1, 0.0f, 0, 'C'},
        {"off the right edge", 314, 100, 20, 4, -1, 0.0f, 0, 'C'},
        {"off the right edge, both pixels", 315, 100, 20, 4, -1, 0.0f, 1, 'C'},
        {"left end hidden, a wall inside", 100, 100, 10, 4, 91, 2.0f, 0, 'C'},
        {"left end hidden, a wall inside, both pixels", 100, 100, 10, 4, 91, 2.0f, 1, 'C'},
        {"both ends visible over a nearer wall", 100, 100, 10, 4, 100, 1.0f, 0, 'C'},
        {"colour 255", 100, 100, 10, 255, -1, 0.0f, 0, 'C'},
        {"colour 256", 100, 100, 10, 256, -1, 0.0f, 0, '!'},
        {"colour -1", 100, 100, 10, -1, -1, 0.0f, 0, '!'},
        {"bottom row at 32767", 100, 32767 - 8, 10, 4, -1, 0.0f, 0, 'C'},
        {"bottom row past 32767", 100, 32767 - 7, 10, 4, -1, 0.0f, 0, '!'},
        {"top row at -32768", 100, -32768 + 8, 10, 4, -1, 0.0f, 0, 'C'},
        {"top row past -32768", 100, -32768 + 7, 10, 4, -1, 0.0f, 0, '!'},
        // Colour 6 is one byte, as the tables are built, so a ball with both ends visible is
        // painted row by row.
        {"one byte, radius 1", 100, 50, 1, 6, -1, 0.0f, 0, 'F'},
        {"one byte, radius 2", 101, 50, 2, 6, -1, 0.0f, 0, 'F'},
        {"one byte, radius 20, odd centre", 161, 100, 20, 6, -1, 0.0f, 0, 'F'},
        {"one byte, radius 20, both pixels", 160, 100, 20, 6, -1, 0.0f, 1, 'F'},
        {"one byte, radius 20, odd centre, both pixels", 161, 100, 20, 6, -1, 0.0f, 1, 'F'},
        {"one byte, tall, rows clamped", 150, 100, 150, 6, -1, 0.0f, 0, 'F'},
        {"one byte, the widest ball with both ends on the screen", 160, 100, 160, 6, -1, 0.0f, 0, 'F'},
        {"one byte, near the top", 100, 12, 30, 6, -1, 0.0f, 0, 'F'},
        {"one byte, over a nearer wall", 100, 100, 10, 6, 100, 1.0f, 0, 'F'},
        {"one byte, left end hidden", 100, 100, 10, 6, 91, 2.0f, 0, 'C'},
        {"one byte, off the left edge", 5, 100, 20, 6, -1, 0.0f, 0, 'C'},
        {"one byte, bottom row at 32767", 100, 32767 - 8, 10, 6, -1, 0.0f, 0, 'F'},
        {"one byte, bottom row past 32767", 100, 32767 - 7, 10, 6, -1, 0.0f, 0, '!'},
        {"one byte, top row at -32768", 100, -32768 + 8, 10, 6, -1, 0.0f, 0, 'F'},
        {"one byte, top row past -32768", 100, -32768 + 7, 10, 6, -1, 0.0f, 0, '!'},
    };
    s.ColourHighWord[4] = static_cast<int16_t>(0x0481);
    s.ColourHighWord[255] = static_cast<int16_t>(0xFF0F);
    const auto reference = std::make_unique<GameState>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepareCase(c.wallColumn, c.wallDepth, c.spanBothPixels);
        *reference = s;

        bool fastRaised = false, checkedRaised = false;
        try {
            EXPECT_EQ(pathOf(drawBall(s, c.centreColumn, c.centreRow, c.radius, c.colour, 3.0f)), c.path);
        } catch (const RunError&) {
            fastRaised = true;
        }
        try {
            drawBallChecked(*reference, c.centreColumn, c.centreRow, c.radius, c.colour, 3.0f);
        } catch (const RunError&) {
            checkedRaised = true;
        }
        EXPECT_EQ(fastRaised, checkedRaised);
        EXPECT_EQ(fastRaised, c.path == '!');
        EXPECT_TRUE(std::equal(s.FrameBuffer.begin(), s.FrameBuffer.end(), reference->FrameBuffer.begin()));
    }

    // Every radius of a ball of one byte with both ends on the screen, painted row by row: the same
    // words as column by column.
    s.spanBothPixels = 0;
    s.DepthBuffer.fill(FAR_WALL);
    for (int16_t radius = 1; radius <= 160; ++radius) {
        SCOPED_TRACE(radius);
        s.FrameBuffer.fill(0);
        *reference = s;
        EXPECT_EQ(pathOf(drawBall(s, 160, 100, radius, 6, 3.0f)), 'F');
        drawBallChecked(*reference, 160, 100, radius, 6, 3.0f);
        EXPECT_TRUE(std::equal(s.FrameBuffer.begin(), s.FrameBuffer.end(), reference->FrameBuffer.begin()));
    }
}

// A health pack is proven as an enemy is: it must leave every word its checked boxes leave, on
// both sides of the proof (a hidden column inside, at its edge and just past it, a wall at
// exactly its depth, off either side, both pixels, a bottom row past 16 bits, NaN).
TEST_F(FiguresTest, FastHealthPackLeavesTheWordsOfTheCheckedBoxes)
{
    struct Case {
        const char* what;
        float x, y, scale, depth;
        int wallColumn;  // -1: none
        float wallDepth;
        int16_t spanBothPixels;
        char path;  // F fast, C checked
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"plain", 200.0f, 60.0f, 1.0f, 4.0f, -1, 0.0f, 0, 'F'},
        {"both pixels", 201.0f, 60.0f, 1.3f, 4.0f, -1, 0.0f, 1, 'F'},
        {"a wall inside", 200.0f, 60.0f, 1.0f, 4.0f, 205, 3.0f, 0, 'C'},
        {"a wall at its depth at the last column", 200.0f, 60.0f, 1.0f, 4.0f, 220, 4.0f, 0, 'C'},
        {"a wall past the last column", 200.0f, 60.0f, 1.0f, 4.0f, 221, 3.0f, 0, 'F'},
        {"off the left edge", -10.5f, 60.0f, 1.5f, 4.0f, -1, 0.0f, 0, 'F'},
        {"off the right edge", 310.5f, 60.0f, 1.5f, 4.0f, -1, 0.0f, 0, 'F'},
        {"large, rows clamped", 20.0f, -100.0f, 15.0f, 0.5f, -1, 0.0f, 0, 'F'},
        {"bottom past 32767", 0.0f, 100.0f, 1700.0f, 0.5f, -1, 0.0f, 0, 'C'},
        {"NaN placement", nan, 60.0f, 1.0f, 4.0f, -1, 0.0f, 0, 'C'},
    };
    const auto reference = std::make_unique<GameState>();
    s.errorTrapInstalled = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepareCase(c.wallColumn, c.wallDepth, c.spanBothPixels);
        s.HealthPack[1] = {.present = 1, .scale = c.scale, .screenX = c.x, .screenY = c.y, .distance = c.depth};
        *reference = s;

        EXPECT_EQ(pathOf(drawHealthPack(s, 1)), c.path);
        drawHealthPackChecked(*reference, 1);
        EXPECT_TRUE(std::equal(s.FrameBuffer.begin(), s.FrameBuffer.end(), reference->FrameBuffer.begin()));
    }
}

// Each figure's colours are proven once, when they are written: every box's byte, and whether all
// of them paint one byte with single pixels and with both. An enemy takes its figure colours (all
// six in the tables, used or not), its own index and its skin; the pack only its fixed colours.
TEST_F(FiguresTest, EachFiguresColoursAreProvenOnce)
{
    struct Case {
        const char* what;
        int figureColour;  // -1: as set up
        int16_t figureColourValue;
        int colour;          // -1: none; else its high word gets a low byte of its own
        const char* single;  // enemies 0, 3, the robot, the pack: 1 proven, 0 not
        const char* both;
    };
    const Case cases[] = {
        {"as built", -1, 0, -1, "1111", "1111"},
        {"own colour 3 of two bytes", -1, 0, 3, "1011", "1111"},
        {"fixed colour 4 of two bytes", -1, 0, 4, "0000", "1111"},
        {"skin of two bytes", 1, 3, 3, "0011", "1111"},
        {"figure colour 256", 3, 256, -1, "0001", "0001"},
        {"unused figure colour -1", 2, -1, -1, "0001", "0001"},
    };
    const std::size_t figures[] = {0, 3, GameState::ROBOT, GameState::ViewProof::FIGURES - 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto proven = std::make_unique<GameState>(s);
        if (c.figureColour >= 0)
            proven->FigureColours[c.figureColour] = c.figureColourValue;
        if (c.colour >= 0)
            proven->ColourHighWord[c.colour] = static_cast<int16_t>(c.colour * 256 + 1);
        proveFigureColours(*proven);
        const GameState::ViewProof& proof = proven->viewProof;
        for (std::size_t f = 0; f < std::size(figures); ++f) {
            EXPECT_EQ(proof.figureOneByte[0][figures[f]], c.single[f] == '1') << "figure " << figures[f];
            EXPECT_EQ(proof.figureOneByte[1][figures[f]], c.both[f] == '1') << "figure " << figures[f];
        }
    }
    // The bytes, box by box, as the world is built: the enemy's own index for the body, the skin,
    // a figure colour, the fixed colours; the pack's white and red.
    const auto& enemy = s.viewProof.figureBytes[3];
    EXPECT_EQ(enemy[2], 3);
    EXPECT_EQ(enemy[1], 6);
    EXPECT_EQ(enemy[7], 1);
    EXPECT_EQ(enemy[21], 114);
    EXPECT_EQ(s.viewProof.figureBytes[GameState::ROBOT][1], 7);
    const auto& pack = s.viewProof.figureBytes[GameState::ViewProof::FIGURES - 1];
    EXPECT_EQ(pack[0], 15);
    EXPECT_EQ(pack[1], 4);
    EXPECT_EQ(pack[2], 4);
}

// With the fast paths off (brimfrost-run --checked-render) each kind of figure that would take its
// fast path takes its checked one, and paints the same words.
TEST_F(FiguresTest, FiguresTakeTheirCheckedFormsWhereFastPathsAreOff)
{
    struct Case {
        const char* what;
        FigurePaths (*draw)(GameState&);
    };
    const Case cases[] = {
        {"enemy", [](GameState& g) { return drawEnemy(g, 2); }},
        {"ball", [](GameState& g) { return drawBall(g, 100, 100, 10, 6, 3.0f); }},
        {"health pack", [](GameState& g) { return drawHealthPack(g, 1); }},
    };
    placeEnemy(2, 100.0f, 50.0f, 5.0f);
    s.HealthPack[1] = {.present = 1, .scale = 1.0f, .screenX = 200.0f, .screenY = 60.0f, .distance = 4.0f};
    const auto reference = std::make_unique<GameState>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepareCase(-1, 0.0f, 0);
        *reference = s;
        reference->viewProof.fastPaths = false;
        EXPECT_EQ(pathOf(c.draw(s)), 'F');
        EXPECT_EQ(pathOf(c.draw(*reference)), 'C');
        EXPECT_TRUE(std::equal(s.FrameBuffer.begin(), s.FrameBuffer.end(), reference->FrameBuffer.begin()));
    }
}

TEST_F(FiguresTest, FireballIsARedBallAtEyeHeightOrMagentaForTheRobot)
{
    for (int n : {2, GameState::ROBOT}) {
        s.Fireball[n] = {.life = 5.0f, .active = 1, .distance = 3.0f, .screenX = 50, .radius = 2};
        s.FrameBuffer.fill(BACKGROUND * 257);
        drawFireball(s, n);
        EXPECT_EQ(paintedSpans(s), (Spans{{49, {99, 101}}, {50, {98, 102}}, {51, {99, 101}}}));
        EXPECT_EQ(pixel(s, 50, 100), n == GameState::ROBOT ? 5 : 4);
    }

    s.FrameBuffer.fill(BACKGROUND * 257);
    s.Fireball[2].active = 0;
    drawFireball(s, 2);
    s.Fireball[8].life = 0.0f;
    drawFireball(s, 8);
    EXPECT_TRUE(paintedSpans(s).empty()) << "spent or burnt out";
}

TEST_F(FiguresTest, ShotLooks)
{
    // Distance 2, radius 15. Bullet: row round(15 + 100) = 115, radius round(15 / 3 + 1) = 6, half
    // height 5, black. Plasma: row round(5 + 100) = 105, radius round(22.5) = 22, half height 18,
    // colour 13.
    struct Case {
        int slot;
        int16_t weapon, plasmaFlying;
        bool plasma;
    } cases[] = {
        {4, 0, 0, false},  // a machine-gun bullet after the plasma gun is chosen
        {4, 0, 1, false},
        {0, 1, 0, false},
        {0, 1, 1, true},  // the plasma shot still flying after the machine gun is chosen
        {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        s.FrameBuffer.fill(BACKGROUND * 257);
        s.weapon = c.weapon;
        s.plasmaFlying = c.plasmaFlying;
        s.PlayerShot[c.slot] = {.life = 10.0f, .active = 1, .distance = 2.0f, .screenX = 160, .radius = 15};
        drawShot(s, c.slot);
        const Spans spans = paintedSpans(s);
        SCOPED_TRACE(
            testing::Message() << "slot " << c.slot << " weapon " << c.weapon << " plasmaFlying " << c.plasmaFlying);
        ASSERT_FALSE(spans.empty());
        if (c.plasma) {
            EXPECT_EQ(spans.at(160), std::make_pair(87, 123));
            EXPECT_EQ(spans.begin()->first, 139);
            EXPECT_EQ(pixel(s, 160, 105), 13);
        } else {
            EXPECT_EQ(spans.at(160), std::make_pair(110, 120));
            EXPECT_EQ(spans.begin()->first, 155);
            EXPECT_EQ(pixel(s, 160, 115), 0);
        }
        s.PlayerShot[c.slot] = {};
    }
}

TEST_F(FiguresTest, SpentShotIsNotDrawn)
{
    s.PlayerShot[3] = {.life = 10.0f, .active = 0, .distance = 2.0f, .screenX = 160, .radius = 15};
    drawShot(s, 3);
    s.PlayerShot[5] = {.life = 0.0f, .active = 1, .distance = 2.0f, .screenX = 160, .radius = 15};
    drawShot(s, 5);
    EXPECT_TRUE(paintedSpans(s).empty());
}

TEST_F(FiguresTest, HealthPackIsAWhiteSquareWithARedCross)
{
    s.HealthPack[1] = {.present = 1, .scale = 1.0f, .screenX = 200.0f, .screenY = 60.0f, .distance = 4.0f};
    s.DepthBuffer[205] = 4.0f;
    drawHealthPack(s, 1);
    EXPECT_EQ(pixel(s, 201, 61), 15);
    EXPECT_EQ(pixel(s, 210, 62), 15);
    EXPECT_EQ(pixel(s, 210, 64), 4);
    EXPECT_EQ(pixel(s, 204, 70), 4);
    const std::set<int> columns = paintedColumns(s);
    EXPECT_EQ(columns.count(205), 0u);
    EXPECT_EQ(columns.size(), 20u);

    s.FrameBuffer.fill(BACKGROUND * 257);
    s.HealthPack[1].present = 0;
    drawHealthPack(s, 1);
    EXPECT_TRUE(paintedColumns(s).empty());
}

TEST_F(FiguresTest, RowsOutsideTheViewNeverChange)
{
    placeEnemy(3, 10.0f, -200.0f, 0.5f, 5.0f);
    drawEnemy(s, 3);
    s.HealthPack[0] = {.present = 1, .scale = 5.0f, .screenX = 150.0f, .screenY = 150.0f, .distance = 0.5f};
    drawHealthPack(s, 0);
    s.Fireball[0] = {.life = 5.0f, .active = 1, .distance = 0.5f, .screenX = 280, .radius = 150};
    drawFireball(s, 0);
    for (int x = 0; x < 320; ++x) {
        for (int y : {0, 7, 192, 199})
            ASSERT_EQ(pixel(s, x, y), BACKGROUND) << x << ", " << y;
    }
    EXPECT_NE(pixel(s, 70, 8), BACKGROUND);
    EXPECT_NE(pixel(s, 160, 191), BACKGROUND);
}

}  // namespace
}  // namespace bf
