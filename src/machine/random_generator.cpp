#include "machine/random_generator.h"

#include <cstring>

namespace bf {

namespace {

// The generator is xorshift64* (Marsaglia's xorshift with a multiplying output step): small,
// fast, defined to the bit, and good enough for textures and enemy placement.
constexpr uint64_t INITIAL_STATE = 0x9E3779B97F4A7C15ull;

// SplitMix64's finaliser: a bijection of 64-bit numbers that scatters neighbouring inputs, so
// clock readings a hundredth of a second apart start far-apart sequences.
constexpr uint64_t scatter(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

RandomGenerator::RandomGenerator() : state_(INITIAL_STATE) { }

float RandomGenerator::next()
{
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const uint64_t output = state_ * 0x2545F4914F6CDD1Dull;
    // The top 24 bits, scaled by 2^-24: every result is exact in a float and below 1.
    return static_cast<float>(output >> 40) * (1.0f / 16777216.0f);
}

void RandomGenerator::seed(float seed)
{
    // The state comes from the float's value: its bit pattern, with -0 taken as 0. Distinct
    // values give distinct patterns, and scatter is a bijection, so they give distinct states.
    if (seed == 0.0f)
        seed = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    state_ = scatter(INITIAL_STATE + bits);
    // xorshift never leaves the all-zero state; exactly one seed could map there.
    if (state_ == 0)
        state_ = INITIAL_STATE;
}

}  // namespace bf
