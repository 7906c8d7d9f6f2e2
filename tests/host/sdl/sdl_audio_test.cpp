#include "host/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace bf {
namespace {

constexpr int RATE = 44100;

std::vector<int16_t> tone(int frequency, int64_t total)
{
    std::vector<int16_t> samples(static_cast<std::size_t>(total));
    // In two calls, as the host queues it in chunks: the wave must run on across the seam.
    const int64_t half = total / 2;
    toneSamples(frequency, RATE, total, 0, std::span(samples).first(static_cast<std::size_t>(half)));
    toneSamples(frequency, RATE, total, half, std::span(samples).subspan(static_cast<std::size_t>(half)));
    return samples;
}

// The one tone the game plays: 40 Hz for a tick. It starts and ends at silence and rises to it
// smoothly, so neither edge clicks; in between it is the full square wave.
TEST(SdlAudioTest, TheToneRisesFromSilenceAndFallsBackWithoutAJump)
{
    const int64_t total = RATE * 10 / 182;  // one tick
    const std::vector<int16_t> samples = tone(40, total);
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    int largestStep = 0;
    for (std::size_t i = 1; i < 88; ++i)
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    for (std::size_t i = samples.size() - 88; i < samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    EXPECT_LT(largestStep, 300);
    EXPECT_EQ(samples[200], 6000);
    // The first half period of 40 Hz is 551 samples; the wave turns there, whole.
    EXPECT_EQ(samples[550], 6000);
    EXPECT_EQ(samples[552], -6000);
}

TEST(SdlAudioTest, AFrequencyTheSamplesCannotCarryIsSilence)
{
    for (int frequency : {0, -40, RATE / 2, RATE})
        for (int16_t sample : tone(frequency, 1000))
            ASSERT_EQ(sample, 0) << frequency;
}

TEST(SdlAudioTest, SamplesPastTheEndOfTheToneAreSilence)
{
    std::vector<int16_t> samples(100, 1);
    toneSamples(40, RATE, 50, 0, samples);
    for (std::size_t i = 50; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << i;
}

}  // namespace
}  // namespace bf
