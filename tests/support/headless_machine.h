// A machine on its own headless host, in one object: what most tests play on. It is the Machine
// the game's procedures take, and the host's counters and clock settings are at hand beside it.
#pragma once

#include "host/headless/headless_host.h"
#include "machine/machine.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace bf::test {

class HeadlessMachine : public HeadlessHost, public Machine {
public:
    explicit HeadlessMachine(double clockStart = 36000.0, double dt = 1.0 / 70.0,
        std::vector<uint8_t> titleKey = {ENTER_KEY.begin(), ENTER_KEY.end()}, std::vector<ScriptedKeys> script = {}) :
        HeadlessHost(clockStart, dt, std::move(titleKey), std::move(script)), Machine(static_cast<HeadlessHost&>(*this))
    {
    }

    // The game's view of the services, not the host's own.
    using Machine::clock;
    using Machine::idle;
    using Machine::tone;
};

}  // namespace bf::test
