#include "world/movement_probe.h"

#include "core/game_state.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace bf {
namespace {

struct ProbeCase {
    const char* name;
    std::vector<std::pair<int, int>> walls;
    float x, y, vx, vy;
    float expectedVx, expectedVy;
    int16_t hitColumn, hitRow;
};

class MovementProbe : public ::testing::TestWithParam<ProbeCase> { };

// Zeroes the blocked components of the velocity and reports the cell it met.
TEST_P(MovementProbe, BlocksAndReportsTheCell)
{
    const ProbeCase& c = GetParam();
    auto state = std::make_unique<GameState>();
    state->frameTime = 0.1f;
    for (auto [column, row] : c.walls)
        state->WorldMap(column, row) = 3;
    float vx = c.vx;
    float vy = c.vy;
    const ProbeResult hit = probeMove(*state, c.x, c.y, vx, vy);
    EXPECT_EQ(vx, c.expectedVx);
    EXPECT_EQ(vy, c.expectedVy);
    EXPECT_EQ(hit.hitColumn, c.hitColumn);
    EXPECT_EQ(hit.hitRow, c.hitRow);
}

INSTANTIATE_TEST_SUITE_P(Cases, MovementProbe,
    ::testing::Values(ProbeCase{"AtRest", {}, 2.5f, 2.5f, 0, 0, 0, 0, 2, 2},
        ProbeCase{"InsideAWallCell", {{2, 2}}, 2.5f, 2.5f, 1, -1, 0, 0, 2, 2},
        ProbeCase{"AlongXIntoAWall", {{3, 2}}, 2.9f, 2.5f, 2, 1, 0, 1, 3, 2},
        ProbeCase{"AlongMinusYIntoAWall", {{2, 1}}, 2.5f, 2.05f, 0.5f, -1, 0.5f, 0, 2, 1},
        // (0.9, 0.5) to (1.1, 1.1) crosses x = 1 first.
        ProbeCase{"XFirstSideXWall", {{1, 0}}, 0.9f, 0.5f, 2, 6, 0, 6, 1, 0},
        ProbeCase{"XFirstDiagonalWall", {{1, 1}}, 0.9f, 0.5f, 2, 6, 0, 6, 1, 1},
        ProbeCase{"XFirstAllFree", {}, 0.9f, 0.5f, 2, 6, 2, 6, 1, 1},
        ProbeCase{"XFirstBothSidesWalls", {{1, 0}, {0, 1}}, 0.9f, 0.5f, 2, 6, 0, 0, 1, 0},
        // (0.5, 0.9) to (1.1, 1.1) crosses y = 1 first.
        ProbeCase{"YFirstDiagonalWall", {{1, 1}}, 0.5f, 0.9f, 6, 2, 6, 0, 1, 1},
        ProbeCase{"YFirstBothSidesWalls", {{1, 0}, {0, 1}}, 0.5f, 0.9f, 6, 2, 0, 0, 0, 1},
        ProbeCase{"YFirstPassesBesideTheSideXWall", {{1, 0}}, 0.5f, 0.9f, 6, 2, 6, 2, 1, 1},
        ProbeCase{"ThroughTheCornerDiagonalWall", {{1, 1}}, 0.9f, 0.9f, 2, 2, 2, 0, 1, 1},
        ProbeCase{"NegativeDiagonalSideXWall", {{0, 1}}, 1.1f, 1.5f, -2, -6, 0, -6, 0, 1},
        // Knocked past the border faster than ten cells a second: outside cells are walls.
        ProbeCase{"PastTheRightEdge", {}, 58.9f, 15.5f, 30, 1, 0, 1, 61, 15},
        ProbeCase{"PastTheLeftEdge", {}, 0.5f, 15.5f, -30, 1, 0, 1, -3, 15},
        ProbeCase{"PastTheTopEdge", {}, 10.5f, 0.2f, 1, -30, 1, 0, 10, -3},
        ProbeCase{"PastTheBottomEdge", {}, 10.5f, 29.5f, 1, 30, 1, 0, 10, 32},
        ProbeCase{"PastTheCorner", {}, 0.5f, 0.5f, -6, -6, 0, 0, -1, -1},
        ProbeCase{"PastTheFarCorner", {}, 59.8f, 29.5f, 6, 6, 0, 0, 60, 29}),
    test::CaseName{});

// What a probe did: whether it raised, the velocity it left (by its bits, so that NaN compares)
// and the cell it reported.
struct ProbeOutcome {
    bool raised = false;
    uint32_t vx = 0, vy = 0;
    int16_t hitColumn = 0, hitRow = 0;

    bool operator==(const ProbeOutcome&) const = default;
};

uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <class Probe>
ProbeOutcome probeWith(Probe probe, const GameState& state, float x, float y, float vx, float vy)
{
    ProbeOutcome outcome;
    try {
        const ProbeResult hit = probe(state, x, y, vx, vy);
        outcome.hitColumn = hit.hitColumn;
        outcome.hitRow = hit.hitRow;
    } catch (const RunError&) {
        outcome.raised = true;
    }
    outcome.vx = bitsOf(vx);
    outcome.vy = bitsOf(vy);
    return outcome;
}

// A map walled along its border, with walls and an ice block inside. A cell read past its last
// column would be the floor map's first, 0 and so open, where the checked probe finds a wall.
std::unique_ptr<GameState> walledMap(float frameTime)
{
    auto state = std::make_unique<GameState>();
    state->frameTime = frameTime;
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y) {
            const bool border = x == 0 || y == 0 || x == GameState::MAP_COLUMNS - 1 || y == GameState::MAP_ROWS - 1;
            state->WorldMap(x, y) = border || (x * 7 + y * 3) % 5 == 0 ? int16_t{1} : int16_t{0};
        }
    state->WorldMap(30, 15) = GameState::ICE_BLOCK;
    return state;
}

// probeMove reads plainly where the point and the one it reaches lie in the map: at the edges of
// that range, and past them, it does what the checked probe does, errors included.
TEST(ProbeMoveInsideTheMap, AtTheEdgesDoesWhatTheCheckedProbeDoes)
{
    struct Case {
        const char* name;
        float x, y, nextX, nextY;
    };
    constexpr float BELOW_ZERO = -std::numeric_limits<float>::denorm_min();
    // Reached exactly from 0.5: its difference from 0.5 is a single.
    constexpr float REACHED_BELOW_ZERO = -0x1p-24f;
    const float belowColumns = std::nextafter(60.0f, 0.0f);
    const float belowRows = std::nextafter(30.0f, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"at the origin", 0.0f, 0.0f, 0.5f, 0.75f},
        {"at minus zero", -0.0f, -0.0f, 0.5f, 0.75f},
        {"just below zero", BELOW_ZERO, 0.5f, 0.5f, 0.75f},
        {"half a cell below zero", -0.5f, 0.5f, 0.5f, 0.75f},
        {"half a cell above row zero", 1.5f, -0.5f, 1.75f, 0.5f},
        {"reaching just below zero", 0.5f, 0.5f, REACHED_BELOW_ZERO, REACHED_BELOW_ZERO},
        {"reaching half a cell below zero", 0.5f, 0.5f, -0.5f, 0.75f},
        {"reaching half a cell above row zero", 1.5f, 0.5f, 1.75f, -0.5f},
        {"just inside the last column", belowColumns, 15.5f, belowColumns, 15.75f},
        {"on the line past the last column", 60.0f, 15.5f, 59.5f, 15.75f},
        {"reaching the line past the last column", 58.5f, 15.5f, 60.0f, 15.75f},
        {"reaching just inside the last column", 58.5f, 15.5f, belowColumns, 15.75f},
        {"just inside the last row", 30.5f, belowRows, 30.75f, belowRows},
        {"on the line past the last row", 30.5f, 30.0f, 30.75f, 29.5f},
        {"reaching the line past the last row", 30.5f, 28.5f, 30.75f, 30.0f},
        {"reaching just inside the last row", 30.5f, 28.5f, 30.75f, belowRows},
        {"reaching the line past the last row at the end", 59.25f, 29.25f, 59.5f, 30.0f},
        {"reaching rows past the map mid-map", 45.5f, 28.5f, 45.75f, 40.5f},
        {"reaching the last corner diagonally", 58.5f, 28.5f, belowColumns, belowRows},
        {"reaching past the last corner", 58.5f, 28.5f, 60.0f, 30.0f},
        {"reaching past the first corner", 0.5f, 0.5f, -0.5f, -0.5f},
        {"a diagonal step onto a wall corner", 1.75f, 1.75f, 2.25f, 2.25f},
        {"into the ice block", 29.5f, 15.5f, 30.25f, 15.75f},
        {"far past the map", 1000.5f, 15.5f, 2000.5f, 15.75f},
        {"past 16 bits", 40000.0f, 15.5f, 40000.0f, 15.75f},
        {"reaching past 16 bits", 30.5f, 15.5f, 40000.0f, 15.75f},
        {"not a number", nan, 15.5f, 30.5f, 15.75f},
        {"reaching not a number", 30.5f, 15.5f, 30.75f, nan},
    };
    for (const float frameTime : {1.0f, 0.25f}) {
        const auto state = walledMap(frameTime);
        for (const Case& c : cases) {
            // Velocities that reach the case's point exactly: the differences are exact here.
            const float vx = (c.nextX - c.x) / frameTime;
            const float vy = (c.nextY - c.y) / frameTime;
            if (!std::isnan(c.x) && !std::isnan(c.nextY)) {
                ASSERT_EQ(bitsOf(c.x + vx * frameTime), bitsOf(c.nextX)) << c.name;
                ASSERT_EQ(bitsOf(c.y + vy * frameTime), bitsOf(c.nextY)) << c.name;
            }
            const ProbeOutcome fast = probeWith(probeMove, *state, c.x, c.y, vx, vy);
            const ProbeOutcome checked = probeWith(probeMoveChecked, *state, c.x, c.y, vx, vy);
            EXPECT_TRUE(fast == checked) << c.name << ", frame time " << frameTime;
        }
    }
}

// Every point of a quarter-cell lattice from one and a half cells outside the map to as far
// beyond it, in 25 directions and speeds.
TEST(ProbeMoveInsideTheMap, AcrossTheMapDoesWhatTheCheckedProbeDoes)
{
    const auto state = walledMap(0.1f);
    const float speeds[] = {-5.0f, -1.25f, 0.0f, 1.25f, 5.0f};
    int differences = 0;
    for (int qx = -6; qx <= 4 * GameState::MAP_COLUMNS + 6; ++qx)
        for (int qy = -6; qy <= 4 * GameState::MAP_ROWS + 6; ++qy)
            for (const float vx : speeds)
                for (const float vy : speeds) {
                    const float x = static_cast<float>(qx) / 4;
                    const float y = static_cast<float>(qy) / 4;
                    const ProbeOutcome fast = probeWith(probeMove, *state, x, y, vx, vy);
                    const ProbeOutcome checked = probeWith(probeMoveChecked, *state, x, y, vx, vy);
                    if (!(fast == checked) && ++differences <= 5)
                        ADD_FAILURE() << "from (" << x << ", " << y << ") at (" << vx << ", " << vy << ")";
                }
    EXPECT_EQ(differences, 0);
}

TEST(BearingTo, DegreesOfTheDifference)
{
    struct Case {
        float dy, dx, expected;
    };
    const Case cases[] = {
        {1, 0, 90},
        {-1, 0, 270},
        {1, 1, 45},
        {-1, 1, 315},
        {0, -1, 180},
        {1, -1, 134.99998f},
        {0.001f, 1, 0},
    };
    for (const Case& c : cases) {
        float bearing = -1;
        bearingTo(c.dy, c.dx, bearing);
        EXPECT_EQ(bearing, c.expected) << "dy " << c.dy << " dx " << c.dx;
    }
}

TEST(BearingTo, LeftHalfKeepsItsFraction)
{
    float bearing = 0;
    bearingTo(-0.001f, -1, bearing);
    EXPECT_GT(bearing, 180.0f);
    EXPECT_LT(bearing, 180.1f);
}

TEST(BearingTo, NoDifferenceLeavesTheBearing)
{
    float bearing = 123.25f;
    bearingTo(0, 0, bearing);
    EXPECT_EQ(bearing, 123.25f);
}

// The arctangent must be the single nearest the true one on every machine: here the single-
// precision library arctangent is one unit low, which moves the object a whole angle step.
TEST(BearingTo, TheArctangentIsTheNearestSingle)
{
    float bearing = 0.0f;
    bearingTo(-0.330718189f, -1.0f, bearing);
    EXPECT_EQ(std::nearbyint(bearing * 5.0f), 992.0f);
}

}  // namespace
}  // namespace bf
