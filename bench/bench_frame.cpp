// The cost of one whole frame, simulation and drawing, in a busy scene: all twenty enemies in
// view in the open hall, their fireballs flying, cheat mode keeping the player alive.
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless_host.h"
#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Lets frames run up to the last one allowed.
class FramesUpTo : public bf::FrameObserver {
public:
    bool beforeFrame(int frame) override { return frame <= last; }
    void afterFrame(int) override { }
    int last = 0;
};

void BM_WholeFrameBusyScene(benchmark::State& bench)
{
    bf::HeadlessHost host;
    bf::Machine machine(host);
    auto state = std::make_unique<bf::GameState>();
    FramesUpTo frames;
    bf::GameProgress progress = bf::runGame(*state, machine, frames);
    state->cheat = 1;
    // The player at the east end of the hall, looking west along it at every enemy.
    state->playerX = 17.5f;
    state->playerY = 26.5f;
    state->playerAngle = 740.0f;
    for (int e = 0; e < bf::GameState::ENEMY_COUNT; ++e) {
        const int row = e / 5;
        state->Enemy[e].x = 6.5f + float(e % 5) * 1.5f;
        state->Enemy[e].y = 25.5f + float(row);
    }
    for (auto _ : bench) {
        frames.last = progress.framesCompleted + 1;
        bf::playFrames(*state, machine, frames, progress);
        benchmark::DoNotOptimize(progress.framesCompleted);
    }
}
BENCHMARK(BM_WholeFrameBusyScene);

}  // namespace

BENCHMARK_MAIN();
