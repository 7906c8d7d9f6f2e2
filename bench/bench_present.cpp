// The desktop host's own work to present a frame: the 320 x 200 colour indices through the
// palette into the window's 32-bit pixels, ready for the upload. What the video driver then does
// with them is not counted.
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_screen_pixels.h"
#include "machine/machine.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::ptrdiff_t PITCH = std::ptrdiff_t{bf::ScreenPixels::GRAPHICS_WIDTH} * 4;
constexpr int PIXELS = bf::ScreenPixels::GRAPHICS_WIDTH * bf::ScreenPixels::GRAPHICS_HEIGHT;

class FramesUpTo : public bf::FrameObserver {
public:
    explicit FramesUpTo(int last) : last_(last) { }
    bool beforeFrame(int frame) override { return frame <= last_; }
    void afterFrame(int) override { }

private:
    int last_;
};

// The screen a few frames into a game: the view from the start, the status line and the bar.
std::vector<uint8_t> gameScreen()
{
    bf::HeadlessHost host;
    bf::Machine machine(host);
    auto state = std::make_unique<bf::GameState>();
    FramesUpTo frames(10);
    bf::runGame(*state, machine, frames);
    const auto video = machine.videoMemory();
    return {video.begin(), video.end()};
}

// Every pixel a different colour from its neighbour: no two-pixel run repeats often.
std::vector<uint8_t> noiseScreen()
{
    std::vector<uint8_t> video(PIXELS);
    uint32_t seed = 12345;
    for (uint8_t& pixel : video) {
        seed = seed * 1103515245u + 12345u;
        pixel = static_cast<uint8_t>(seed >> 24);
    }
    return video;
}

void convert(benchmark::State& bench, const std::vector<uint8_t>& video)
{
    const bf::ScreenPixels pixels;
    std::vector<std::byte> target(static_cast<std::size_t>(PITCH) * bf::ScreenPixels::GRAPHICS_HEIGHT);
    for (auto _ : bench) {
        pixels.convertGraphics(video, target.data(), PITCH);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    bench.counters["pixels"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) * PIXELS, benchmark::Counter::kIsRate);
}

void BM_ConvertGameScreen(benchmark::State& bench) { convert(bench, gameScreen()); }
BENCHMARK(BM_ConvertGameScreen);

void BM_ConvertNoiseScreen(benchmark::State& bench) { convert(bench, noiseScreen()); }
BENCHMARK(BM_ConvertNoiseScreen);

}  // namespace

BENCHMARK_MAIN();
