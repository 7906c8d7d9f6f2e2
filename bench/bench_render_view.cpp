// Time of one renderView in the real level: 160 rays, walls, floor and ceiling of one frame.
#include "core/game_state.h"
#include "core/level_data.h"
#include "host/headless/headless_host.h"
#include "instruction_counter.h"
#include "machine/machine.h"
#include "render/raycaster.h"
#include "render/textures.h"
#include "render/trig_tables.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// The level as start-up builds it: tables, then the level data read up to the map rows (the
// machine code and the six figure colours skipped in their order), then the world.
std::unique_ptr<bf::GameState> buildLevel(bf::Machine& machine)
{
    auto state = std::make_unique<bf::GameState>();
    machine.setGraphicsMode();
    bf::buildTables(*state);
    bf::restoreLevelData(*state);
    while (bf::readLevelInteger(*state) >= 0) { }
    for (int i = 0; i < 28; ++i)
        bf::readLevelReal(*state);
    for (int i = 0; i < 6; ++i)
        bf::readLevelInteger(*state);
    bf::readLevelText(*state);
    state->errorTrapInstalled = 1;
    bf::buildWorld(*state, machine);
    return state;
}

// A view position in cells and a view angle.
struct View {
    float x, y;
    int16_t angle;
};

// 0: the start view, down the open hall. 1: along the long corridor of row 1. 2: close to a
// wall, the near textured path on most columns.
constexpr View VIEWS[] = {
    {17.5f, 27.5f, 1350},
    {2.5f, 1.5f, 0},
    {17.5f, 27.5f, 450},
};

void renderViewBench(benchmark::State& bench)
{
    bf::HeadlessHost host;
    bf::Machine machine(host);
    const auto state = buildLevel(machine);
    const View& view = VIEWS[bench.range(0)];
    bench::InstructionCounter counter;
    const uint64_t start = counter.read();
    counter.resume();
    for (auto _ : bench) {
        bf::renderView(*state, machine, view.x, view.y, view.angle);
        benchmark::DoNotOptimize(state->FrameBuffer.data());
        benchmark::ClobberMemory();
    }
    counter.pause();
    counter.report(bench, "instructions/view", counter.read() - start);
}
BENCHMARK(renderViewBench)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
