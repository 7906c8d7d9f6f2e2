#include "host/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace bf {

namespace {

constexpr int AUDIO_RATE = 44100;
constexpr double AMPLITUDE = 6000.0;
constexpr double EDGE_SECONDS = 0.002;
constexpr int64_t MAX_TONE_SECONDS = 10;

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) { }

// ALSA writes its complaints (no card, no default device) straight to standard error, through one
// handler for the whole process. While a guard lives that handler swallows them; when it goes,
// ALSA's default one is back. The guard loads ALSA's library itself, as the game does not link
// it: SDL, linked to it or loading it later, shares the one copy. Closing the guard's handle then
// only drops its own reference (SDL holds one while its ALSA driver runs), and ALSA keeps no
// pointer into the program once its default handler is back.
class AlsaMessagesSwallowed {
public:
    AlsaMessagesSwallowed()
    {
        library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (library_ == nullptr)
            return;
        setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (setHandler_ != nullptr)
            setHandler_(ignoreAlsaMessage);
    }
    ~AlsaMessagesSwallowed()
    {
        if (setHandler_ != nullptr)
            setHandler_(nullptr);
        if (library_ != nullptr)
            dlclose(library_);
    }
    AlsaMessagesSwallowed(const AlsaMessagesSwallowed&) = delete;
    AlsaMessagesSwallowed& operator=(const AlsaMessagesSwallowed&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

}  // namespace

void toneSamples(int frequency, int rate, int64_t total, int64_t first, std::span<int16_t> out, int volume)
{
    const double amplitude = AMPLITUDE * std::clamp(volume, 0, MOST_VOLUME) / MOST_VOLUME;
    const bool audible = frequency > 0 && rate > 0 && frequency < rate / 2;
    const auto edge = std::max<int64_t>(1, static_cast<int64_t>(EDGE_SECONDS * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int64_t n = first + static_cast<int64_t>(i);
        if (!audible || n < 0 || n >= total) {
            out[i] = 0;
            continue;
        }
        // Which half period of the wave sample n falls in.
        const int64_t halfPeriod = n * 2 * frequency / rate;
        const double level = halfPeriod % 2 == 0 ? amplitude : -amplitude;
        // A raised cosine from silence over the first samples, and back over the last.
        const int64_t fromEdge = std::min(n, total - 1 - n);
        const double gain = fromEdge >= edge
            ? 1.0
            : 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(fromEdge) / static_cast<double>(edge));
        out[i] = static_cast<int16_t>(std::lround(level * gain));
    }
}

SdlAudio::~SdlAudio() { close(); }

bool SdlAudio::open()
{
    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_AudioSpec obtained{};
    {
        // ALSA speaks while SDL's audio starts (it looks for devices) and while the device opens
        // (it reads its configuration and opens the default device): only then is it silenced.
        const AlsaMessagesSwallowed quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        started_ = true;
        // No changes allowed: SDL converts to whatever the device takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    }
    if (device_ == 0)
        return false;
    rate_ = wanted.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_ = false;
    }
}

void SdlAudio::play(int frequency, double seconds)
{
    // Silence takes no samples: the game's wait for the tone is the host's, not the device's.
    if (device_ == 0 || volume_ == 0)
        return;
    const int64_t rate = rate_;
    const int64_t total = std::min<int64_t>(std::llround(seconds * static_cast<double>(rate)), MAX_TONE_SECONDS * rate);
    std::array<int16_t, 2048> chunk{};
    for (int64_t first = 0; first < total; first += static_cast<int64_t>(chunk.size())) {
        const auto count =
            static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(chunk.size()), total - first));
        toneSamples(frequency, rate_, total, first, std::span(chunk).first(count), volume_);
        SDL_QueueAudio(device_, chunk.data(), static_cast<Uint32>(count * sizeof(int16_t)));
    }
}

void SdlAudio::setVolume(int percent) { volume_ = std::clamp(percent, 0, MOST_VOLUME); }

void SdlAudio::hold(bool held)
{
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

}  // namespace bf
