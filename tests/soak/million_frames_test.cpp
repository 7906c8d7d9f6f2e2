// A million frames of random keys with the cheat on, the invariants checked after every frame.
// Left out of ctest: scripts/soak runs it, in the optimised build, where it takes about a minute.
#include "support/random_key_soak.h"

namespace bf::test {
namespace {

TEST(MillionFrames, RandomKeysWithTheCheatOnKeepEveryInvariant)
{
    const int games = soakWithRandomKeys(1000000, 30000.0, 88172645u);
    RecordProperty("games", games);
}

}  // namespace
}  // namespace bf::test
