// The cost of one whole frame, simulation and drawing, in a busy scene: all twenty enemies in
// view in the open hall, their fireballs flying, cheat mode keeping the player alive; once
// standing and once turning with the machine gun firing. Every run is the same SCENE_RUNS scenes
// of SCENE_FRAMES frames each, the scene set up again outside the measurement, so that every run
// and every tool (time, instruction counter, callgrind) averages the very same frames.
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "instruction_counter.h"
#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr benchmark::IterationCount SCENE_FRAMES = 200;
constexpr benchmark::IterationCount SCENE_RUNS = 5;

// Scan codes: 2 selects the machine gun; Left turns, Ctrl fires, both held from the first frame.
const std::vector<bf::ScriptedKeys> TURN_AND_FIRE = {{1, {0x03, 0x83, 0x4B, 0x1D}}};

// The game after start-up with the busy scene set, stepped one frame at a time.
class BusyScene : public bf::FrameObserver {
public:
    explicit BusyScene(bf::KeyScript keys) :
        host_(36000.0, 1.0 / 70.0, {bf::HeadlessHost::ENTER_KEY.begin(), bf::HeadlessHost::ENTER_KEY.end()},
            std::move(keys)),
        machine_(host_),
        state_(std::make_unique<bf::GameState>())
    {
        progress_ = bf::runGame(*state_, machine_, *this);
        state_->cheat = 1;
        // The player at the east end of the hall, looking west along it at every enemy.
        state_->playerX = 17.5f;
        state_->playerY = 26.5f;
        state_->playerAngle = 740.0f;
        for (int e = 0; e < bf::GameState::ENEMY_COUNT; ++e) {
            const int row = e / 5;
            state_->Enemy[e].x = 6.5f + float(e % 5) * 1.5f;
            state_->Enemy[e].y = 25.5f + float(row);
        }
    }

    void frame()
    {
        last_ = progress_.framesCompleted + 1;
        bf::playFrames(*state_, machine_, *this, progress_);
    }
    int framesRun() const { return progress_.framesCompleted; }

    bool beforeFrame(int frame) override
    {
        if (frame > last_)
            return false;
        host_.startFrame(frame);
        return true;
    }
    void afterFrame(int) override { }

private:
    bf::HeadlessHost host_;
    bf::Machine machine_;
    std::unique_ptr<bf::GameState> state_;
    bf::GameProgress progress_;
    int last_ = 0;
};

void runBusyScene(benchmark::State& bench, const std::vector<bf::ScriptedKeys>& keys)
{
    bench::InstructionCounter counter;
    auto scene = std::make_unique<BusyScene>(keys);
    const uint64_t start = counter.read();
    counter.resume();
    for (auto _ : bench) {
        if (scene->framesRun() == SCENE_FRAMES) {
            counter.pause();
            bench.PauseTiming();
            scene = std::make_unique<BusyScene>(keys);
            bench.ResumeTiming();
            counter.resume();
        }
        scene->frame();
    }
    counter.pause();
    counter.report(bench, "instructions/frame", counter.read() - start);
}

void BM_WholeFrameBusyScene(benchmark::State& bench) { runBusyScene(bench, {}); }
BENCHMARK(BM_WholeFrameBusyScene)->Iterations(SCENE_RUNS* SCENE_FRAMES)->Unit(benchmark::kMicrosecond);

void BM_WholeFrameTurningAndFiring(benchmark::State& bench) { runBusyScene(bench, TURN_AND_FIRE); }
BENCHMARK(BM_WholeFrameTurningAndFiring)->Iterations(SCENE_RUNS* SCENE_FRAMES)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
