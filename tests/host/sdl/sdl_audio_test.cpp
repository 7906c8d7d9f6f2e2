#include "host/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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

// The volume is the wave's height alone: at each level every sample is the full level's scaled,
// to within the rounding of both, so the wave turns, rises and falls at the same samples; 0 is
// silence.
TEST(SdlAudioTest, TheVolumeScalesTheWavesHeightAndNothingElse)
{
    const int64_t total = RATE * 10 / 182;
    const std::vector<int16_t> full = tone(40, total);
    for (int volume : {0, 10, 50, 90}) {
        std::vector<int16_t> samples(full.size());
        toneSamples(40, RATE, total, 0, samples, volume);
        EXPECT_EQ(samples[200], 60 * volume) << volume;
        EXPECT_EQ(samples[552], -60 * volume) << volume;
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR(samples[i], full[i] * volume / 100.0, 1.0) << volume << " at " << i;
    }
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

// What `run` writes to standard error, taken at the descriptor, where ALSA's own handler writes.
template <class Run>
std::string standardErrorOf(Run run)
{
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(capture);
    std::string text;
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
        text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

// Through SDL's ALSA driver, with no card to be found ALSA complains at length while the device
// opens: none of that reaches the terminal. Afterwards ALSA's own handler is back for the rest of
// the process, and a device of no such name is reported again.
TEST(SdlAudioTest, AlsaIsSilencedJustWhileTheDeviceOpens)
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (alsa == nullptr)
        GTEST_SKIP() << "ALSA's library is not installed";
    using OpenPcm = int (*)(void** pcm, const char* name, int stream, int mode);
    auto* openPcm = reinterpret_cast<OpenPcm>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(openPcm, nullptr);

    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "alsa", SDL_HINT_OVERRIDE);
    const std::string whileOpening = standardErrorOf([] {
        SdlAudio audio;
        audio.open();
    });
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    EXPECT_EQ(whileOpening, "");

    void* pcm = nullptr;
    const std::string afterwards =
        standardErrorOf([&] { EXPECT_LT(openPcm(&pcm, "brimfrost_no_such_device", 0, 0), 0); });
    EXPECT_NE(afterwards.find("brimfrost_no_such_device"), std::string::npos) << afterwards;
    dlclose(alsa);
}

}  // namespace
}  // namespace bf
