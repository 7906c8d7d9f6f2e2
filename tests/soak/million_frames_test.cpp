// A million frames of random keys with the cheat on, the invariants checked after every frame.
// Built in the optimised build only, where a million frames take a minute or two.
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
