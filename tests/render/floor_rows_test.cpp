// The floor and ceiling drawn along the rows against the checked loop down each column, the
// reference: over many eyes and angles, in an open hall, along the map's edges, past pillars of
// every height and through the pairs of columns that straddle a face, every word of the frame must
// be the same, and each call must say which way each column went.
#include "render/raycaster.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "render/trig_tables.h"
#include "support/case_name.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bf {
namespace {

// No word the maps and textures below produce.
constexpr uint16_t UNTOUCHED = 0xEFEE;
constexpr int16_t BORDER = 9;  // a solid-colour wall round the map

struct View {
    float x, y;
    int16_t angle;
};

// What one call drew and which way its columns' floors went.
struct Drawn {
    std::vector<uint16_t> frame;
    std::vector<float> depths;
    ViewPaths paths;
};

// The map: a border of solid-colour walls, neighbouring cells of different floor and ceiling colours (so
// that a row given a neighbour's cell shows), textures whose texels are all colours.
class FloorRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildTables(*state);
        state->errorTrapInstalled = 1;
        for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
            for (int y = 0; y < GameState::MAP_ROWS; ++y) {
                const bool border = x == 0 || y == 0 || x == GameState::MAP_COLUMNS - 1 || y == GameState::MAP_ROWS - 1;
                state->WorldMap(x, y) = border ? BORDER : 0;
                state->FloorMap(x, y) = static_cast<int16_t>((7 * x + 13 * y) % 256);
                state->CeilingMap(x, y) = static_cast<int16_t>((11 * x + 5 * y + 3) % 256);
            }
        for (int t = 1; t <= 3; ++t)
            for (int u = 0; u < 64; ++u)
                for (int v = 0; v < 64; ++v)
                    state->TextureBank(t, u, v) = static_cast<int16_t>((v + 64 * (u % 4) + 17 * t) % 256);
    }

    // The view drawn fast where proven (the tables proven as the test has written them), or
    // every statement checked.
    Drawn render(const View& view, bool checked = false)
    {
        state->FrameBuffer.fill(UNTOUCHED);
        proveViewTables(*state);
        Drawn drawn;
        drawn.paths = checked ? renderViewChecked(*state, machine, view.x, view.y, view.angle)
                              : renderView(*state, machine, view.x, view.y, view.angle);
        drawn.frame.assign(state->FrameBuffer.begin(), state->FrameBuffer.end());
        drawn.depths.assign(state->DepthBuffer.begin(), state->DepthBuffer.end());
        return drawn;
    }

    // Draws the view both ways and holds the rows to the columns. Returns the rows' paths.
    ViewPaths expectSameAsChecked(const View& view)
    {
        const Drawn rows = render(view);
        const Drawn columns = render(view, true);
        for (const ViewPath fast :
            {ViewPath::FloorAlongRows, ViewPath::RayFast, ViewPath::RayAngleFast, ViewPath::WallFast})
            EXPECT_EQ(columns.paths.count(fast), 0);
        EXPECT_EQ(columns.paths.count(ViewPath::FloorDownColumns),
            rows.paths.count(ViewPath::FloorAlongRows) + rows.paths.count(ViewPath::FloorDownColumns));
        EXPECT_EQ(rows.depths, columns.depths);
        for (std::size_t k = 0; k < rows.frame.size(); ++k)
            if (rows.frame[k] != columns.frame[k]) {
                ADD_FAILURE() << "word " << k % 160 << ", row " << k / 160 << ": " << rows.frame[k]
                              << " along the rows, " << columns.frame[k] << " down the columns";
                break;
            }
        return rows.paths;
    }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
    test::HeadlessMachine machine;
};

// Pillars of textures 1 to 3, solid colour and the cycling colour, in rows and alone, so that the
// walls of a view stand at every distance: rows that only some columns of a group draw, near walls
// whose last texel row reaches a floor row, and open stretches where the rows near the horizon
// meet many cells.
void raisePillars(GameState& state)
{
    const int16_t kinds[] = {1, 2, 3, 12, 17};
    int k = 0;
    for (int x = 4; x < GameState::MAP_COLUMNS - 4; x += 7)
        for (int y = 4; y < GameState::MAP_ROWS - 4; y += 5)
            state.WorldMap(x, y) = kinds[k++ % 5];
    for (int y = 10; y < 20; ++y)
        state.WorldMap(30, y) = 2;
}

struct ViewCase {
    const char* name;
    std::vector<View> eyes;  // each drawn at every angle from its own on, in steps of `step`
    int step;
    bool pillars;
    bool checkedColumns;  // whether some columns' rows are not proven and go down the column
};

class FloorRowsViews : public FloorRows, public ::testing::WithParamInterface<ViewCase> { };

TEST_P(FloorRowsViews, DrawWhatTheCheckedColumnsDraw)
{
    const ViewCase& view = GetParam();
    if (view.pillars)
        raisePillars(*state);
    int alongRows = 0;
    int downColumns = 0;
    for (const View& eye : view.eyes) {
        for (int angle = eye.angle; angle < eye.angle + 1800; angle += view.step) {
            SCOPED_TRACE(std::to_string(eye.x) + ", " + std::to_string(eye.y) + " at " + std::to_string(angle % 1800));
            const ViewPaths paths = expectSameAsChecked(View{eye.x, eye.y, static_cast<int16_t>(angle % 1800)});
            alongRows += paths.count(ViewPath::FloorAlongRows);
            downColumns += paths.count(ViewPath::FloorDownColumns);
        }
    }
    EXPECT_GT(alongRows, 2000 * static_cast<int>(view.eyes.size()));
    EXPECT_EQ(downColumns > 0, view.checkedColumns) << downColumns << " columns down";
}

// Straddling pairs at the map's edges, and an eye inside a pillar, whose rays start in a wall,
// leave columns to the checked loop between columns along the rows.
const ViewCase VIEW_CASES[] = {
    {"OpenHall", {{30.5f, 15.5f, 0}, {17.25f, 9.75f, 11}, {44.9f, 21.1f, 5}}, 23, false, false},
    {"MapEdges", {{1.02f, 1.02f, 0}, {58.97f, 28.97f, 7}, {1.5f, 28.5f, 3}, {58.5f, 1.01f, 9}, {30.0f, 1.2f, 1}}, 29,
        false, true},
    {"Pillars", {{10.5f, 15.25f, 0}, {25.3f, 12.7f, 13}, {33.9f, 8.1f, 2}, {6.1f, 24.6f, 17}}, 19, true, false},
    {"NearPillars", {{4.5f, 6.9f, 0}, {29.2f, 15.5f, 4}, {18.4f, 13.8f, 6}}, 31, true, false},
    {"InsideAPillar", {{11.0f, 9.0f, 8}, {11.5f, 9.5f, 3}}, 31, true, true},
};

INSTANTIATE_TEST_SUITE_P(Views, FloorRowsViews, ::testing::ValuesIn(VIEW_CASES), test::CaseName{});

// A near textured wall's last texel row reaches one row below its bottom at half heights 32 and 60
// to 64: the rows leave that word to the wall. Walls straight ahead from 3.2 cells (half height 31)
// in to 1.5 (66), and a little across.
TEST_F(FloorRows, LeaveTheNearWallsLastRowToIt)
{
    for (int y = 1; y < GameState::MAP_ROWS - 1; ++y)
        state->WorldMap(21, y) = 3;
    int views = 0;
    for (int hundredths = 150; hundredths <= 320; hundredths += 1) {
        for (const int16_t angle : {int16_t{0}, int16_t{21}, int16_t{1779}}) {
            SCOPED_TRACE(std::to_string(hundredths) + " hundredths, angle " + std::to_string(angle));
            EXPECT_GT(expectSameAsChecked(View{21.0f - static_cast<float>(hundredths) / 100.0f, 15.3f, angle})
                          .count(ViewPath::FloorAlongRows),
                100);
            ++views;
        }
    }
    EXPECT_EQ(views, 171 * 3);
}

// A colour-word entry with no room for a texel pair sends every textured wall down the checked
// path, which may stop part-way: the floor of a near one goes first, down its column, and the
// rest along the rows.
TEST_F(FloorRows, GoDownTheColumnBeforeANearWallThatMayStop)
{
    for (int y = 1; y < GameState::MAP_ROWS - 1; ++y)
        state->WorldMap(21, y) = 3;
    state->ColourHighWord[200] = INT16_MAX;
    const ViewPaths near = expectSameAsChecked(View{19.2f, 15.3f, 0});
    EXPECT_GT(near.count(ViewPath::FloorDownColumns), 100);
    EXPECT_EQ(near.count(ViewPath::WallFast), 0);
    const ViewPaths far = expectSameAsChecked(View{17.5f, 15.3f, 0});
    EXPECT_EQ(far.count(ViewPath::FloorDownColumns), 0);
    EXPECT_GT(far.count(ViewPath::FloorAlongRows), 100);
}

// Column 158 looks along 1799 and hits the row-0 face from below; column 159 looks along 0 and
// reuses that face: no wall, and rows near the horizon that look outside the map. That column goes
// down by the checked loop, its neighbours along the rows, and the cell its failed rows keep is
// the one the column before left. Beside the pair and at other edges, every column that has floor
// rows takes the rows.
TEST_F(FloorRows, LeaveTheStraddlingPairToTheCheckedLoop)
{
    struct Case {
        View view;
        int downColumns;
    };
    for (const Case& edge : {Case{{1.5f, 1.1f, 1}, 1}, Case{{28.5f, 1.02f, 1}, 1}, Case{{1.5f, 1.1f, 0}, 0},
             Case{{4.99339485f, 1.15514576f, 339}, 0}, Case{{1.03f, 14.5f, 451}, 0}}) {
        const View& view = edge.view;
        SCOPED_TRACE(std::to_string(view.x) + ", " + std::to_string(view.y) + " at " + std::to_string(view.angle));
        const ViewPaths paths = expectSameAsChecked(view);
        EXPECT_EQ(paths.count(ViewPath::FloorDownColumns), edge.downColumns);
        EXPECT_GT(paths.count(ViewPath::FloorAlongRows), 80);
    }
}

// Without the trap the straddling pair's error leaves the call: the columns before it show their
// floors whichever way they went, and nothing else differs.
TEST_F(FloorRows, ShowTheColumnsBeforeAnErrorThatLeavesTheCall)
{
    state->errorTrapInstalled = 0;
    const View view{1.5f, 1.1f, 1};
    EXPECT_THROW(render(view), RunError);
    const std::vector<uint16_t> rows(state->FrameBuffer.begin(), state->FrameBuffer.end());
    EXPECT_THROW(render(view, true), RunError);
    const std::vector<uint16_t> columns(state->FrameBuffer.begin(), state->FrameBuffer.end());
    EXPECT_EQ(rows, columns);
    EXPECT_NE(rows[150 * 160 + 10], UNTOUCHED);
}

// renderView is the fast way.
TEST_F(FloorRows, AreWhatRenderViewDraws)
{
    raisePillars(*state);
    const View view{10.5f, 15.25f, 300};
    const Drawn rows = render(view);
    state->FrameBuffer.fill(UNTOUCHED);
    renderView(*state, machine, view.x, view.y, view.angle);
    EXPECT_EQ(std::vector<uint16_t>(state->FrameBuffer.begin(), state->FrameBuffer.end()), rows.frame);
    EXPECT_EQ(rows.paths.count(ViewPath::FloorDownColumns), 0);
    EXPECT_EQ(rows.paths.count(ViewPath::FloorAlongRows), 160);
}

}  // namespace
}  // namespace bf
