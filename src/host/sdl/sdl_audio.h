// The PC speaker's tones on the desktop's sound device: a square wave, softened over its first
// and last milliseconds so that it starts and stops without a click.
#pragma once

#include <cstdint>
#include <span>

namespace bf {

// Samples first .. first + out.size() - 1 of a tone of `total` samples at `frequency` Hz and
// `rate` samples a second, at `volume` percent of the full level. Frequencies the samples cannot
// carry (none, or above half the rate) are silence.
void toneSamples(int frequency, int rate, int64_t total, int64_t first, std::span<int16_t> out, int volume = 100);

inline constexpr int MOST_VOLUME = 100;

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default sound device; false when there is none. Nothing of the sound library
    // reaches the terminal either way.
    bool open();
    bool isOpen() const { return device_ != 0; }
    // Queues a tone of `seconds` (at most ten seconds of it sound).
    void play(int frequency, double seconds);
    // Holds the sound while the game stands still, and lets it go on.
    void hold(bool held);
    // The level of the tones from the next one on, 0 (silence) to MOST_VOLUME percent.
    void setVolume(int percent);
    int volume() const { return volume_; }
    void close();

private:
    uint32_t device_ = 0;
    int rate_ = 0;
    int volume_ = MOST_VOLUME;
    bool started_ = false;
};

}  // namespace bf
