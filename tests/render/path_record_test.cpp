#include "render/path_record.h"

#include <gtest/gtest.h>

namespace bf {
namespace {

// The tests that hold a fast path to its checked one assert the paths each side took. Their
// programs link the game built with the records: without them an assertion that a path was not
// taken would hold of an empty record.
static_assert(PATH_RECORDS, "the test programs link the brimfrost_*_recorded libraries");

enum class TestPath { First, Second, Count };

TEST(PathRecord, CountsEveryTakingOfEachPathApart)
{
    PathRecord<TestPath> taken;
    EXPECT_FALSE(taken.took(TestPath::First));
    taken.take(TestPath::First);
    taken.take(TestPath::First, 320);
    EXPECT_EQ(taken.count(TestPath::First), 321);
    EXPECT_TRUE(taken.took(TestPath::First));
    EXPECT_EQ(taken.count(TestPath::Second), 0);
    EXPECT_FALSE(taken.took(TestPath::Second));
}

}  // namespace
}  // namespace bf
