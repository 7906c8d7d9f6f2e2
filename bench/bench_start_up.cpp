// Start-up to the first frame: the title (its key already waiting), the tables, the machine
// code, the world with its generated textures, the enemies placed; everything runGame does
// before the frame loop draws anything.
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "instruction_counter.h"
#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// Stops before the first frame.
class NoFrames : public bf::FrameObserver {
public:
    bool beforeFrame(int) override { return false; }
    void afterFrame(int) override { }
};

void BM_StartUp(benchmark::State& bench)
{
    bench::InstructionCounter counter;
    NoFrames observer;
    uint64_t counted = 0;
    for (auto _ : bench) {
        bf::HeadlessHost host;
        bf::Machine machine(host);
        auto state = std::make_unique<bf::GameState>();
        const uint64_t before = counter.read();
        counter.resume();
        bf::runGame(*state, machine, observer);
        counter.pause();
        counted += counter.read() - before;
        benchmark::DoNotOptimize(state->Enemy[0].x);
    }
    counter.report(bench, "instructions/start-up", counted);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
