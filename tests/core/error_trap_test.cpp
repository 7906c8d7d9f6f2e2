/*
 * Checks guarded, which runs one statement and, depending on errorTrapInstalled, either lets a
 * RunError through or swallows it.
 */
#include "core/error_trap.h"

#include <gtest/gtest.h>

#include <memory>

namespace bf {
namespace {

TEST(ErrorTrap, BeforeItIsInstalledAnErrorTravelsUp)
{
    auto state = std::make_unique<GameState>();
    EXPECT_THROW(guarded(*state, [&] { state->health = roundToInt16(1e9); }), RunError);
}

// Three kinds of failure: a number too big for 16 bits, a column past the last one, 59, and a
// division by zero. Each throws before its assignment, so health keeps its 50.
TEST(ErrorTrap, OnceInstalledOnlyTheFailingStatementIsAbandoned)
{
    auto state = std::make_unique<GameState>();
    state->errorTrapInstalled = 1;
    state->health = 50;
    guarded(*state, [&] { state->health = roundToInt16(1e9); });
    guarded(*state, [&] { state->WorldMap(60, 0) = 3; });
    guarded(*state, [&] { state->kills = toInt16(divide(1, 0)); });
    state->kills = 4;
    EXPECT_EQ(state->health, 50);
    EXPECT_EQ(state->kills, 4);
}

}  // namespace
}  // namespace bf
