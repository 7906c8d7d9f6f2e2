// A long game of random keys with cheat mode on, in every build: no crash, no sanitizer report,
// and the game's invariants hold after every frame.
#include "support/random_key_soak.h"

namespace bf::test {
namespace {

TEST(Soak, AHundredThousandFramesOfRandomKeys) { soakWithRandomKeys(100000, 45000.0, 2463534242u); }

}  // namespace
}  // namespace bf::test
