// The live host a replay is taken over by: the game goes on from the replayed frame under the
// player's keys and the real clock, wrapped for the game in a RecordingHost::openAfter.
#pragma once

#include "machine/host.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bf {

class TakeOverHost : public Host {
public:
    // lastReading: the last clock reading the replay handed the game. releases: keyboard bytes
    // handed to the game first, before any of the live host's (the releases of the keys the
    // replayed game holds, so that nothing stays held that the player does not hold).
    TakeOverHost(Host& live, float lastReading, std::vector<uint8_t> releases);

    // The last replayed reading, as much later as the live clock has moved since the taking
    // over, across midnight: the game sees no jump from the recorded time of day to today's.
    float clock() override;
    void tone(int frequency, int ticks) override;
    void present(const Screen& screen) override;
    void idle() override;
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

private:
    Host& live_;
    double lastReading_;
    double liveStart_;  // the live clock at the taking over
    std::vector<uint8_t> releases_;
    std::size_t released_ = 0;
};

}  // namespace bf
