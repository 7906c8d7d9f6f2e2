// The cost of one whole frame, simulation and drawing, in a busy scene: all twenty enemies in
// view in the open hall, their fireballs flying, cheat mode keeping the player alive.
#include "game/frame_loop.h"
#include "core/game_state.h"
#include "game/start_up.h"
#include "host/headless_host.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_WholeFrameBusyScene(benchmark::State& bench)
{
    bf::HeadlessPlatform platform;
    auto state = std::make_unique<bf::GameState>();
    bf::startUp(*state, platform);
    state->cheat = 1;
    // The player at the east end of the hall, looking west along it at every enemy.
    state->playerX = 17.5f;
    state->playerY = 26.5f;
    state->playerAngle = 740.0f;
    for (int e = 0; e < bf::GameState::ENEMY_COUNT; ++e) {
        state->Enemy[e].x = 6.5f + float(e % 5) * 1.5f;
        state->Enemy[e].y = 25.5f + float(e / 5);
    }
    for (auto _ : bench) {
        const bool running = bf::runFrame(*state, platform);
        benchmark::DoNotOptimize(running);
    }
}
BENCHMARK(BM_WholeFrameBusyScene);

} // namespace

BENCHMARK_MAIN();
