// The game's random numbers: one fixed, portable generator, uniform in [0, 1), the same sequence
// on every machine and build, reseedable from the clock.
#pragma once

#include <cstdint>

namespace bf {

class RandomGenerator {
public:
    // The fixed state every run starts from.
    RandomGenerator();

    // A number in [0, 1), a multiple of 2^-24 so that it is exact as a float.
    float next();

    // Restarts the sequence from a state derived from the seed (the clock reading).
    void seed(float seed);

private:
    uint64_t state_;
};

}  // namespace bf
