#include "world/movement_probe.h"

#include "core/game_state.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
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
