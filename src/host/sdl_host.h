// The desktop host: an SDL2 window showing the 320 x 200 screen (or the 80 x 25 text screen
// before the graphics mode) at 4:3, the real local clock, the tone through SDL audio and the
// keyboard as scan code set 1 bytes.
#pragma once

#include "host/sdl_screen_pixels.h"
#include "machine/host.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace bf {

class SdlHost : public Host {
public:
    // Opens the window. Returns nullptr when there is no display to open it on, with the reason
    // in whyNot. A missing audio device is no reason: the game then plays silently.
    static std::unique_ptr<SdlHost> create(std::string& whyNot);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Real local time of day, seconds since midnight.
    float clock() override;
    // A square wave on the audio device, or silence of the same length without one.
    void tone(int frequency, int ticks) override;
    // Presents with vsync (at most 240 frames a second where the display gives none), then takes
    // in the window's events.
    void present(const Screen& screen) override;
    // Sleeps about a millisecond, takes in the window's events, and now and then draws the
    // window again.
    void idle() override;
    // The bytes of the key presses and releases taken in so far. Closing the window ends the
    // program with status 0.
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

private:
    SdlHost() = default;
    bool open(std::string& whyNot);
    void openAudio();
    void close();

    void pumpEvents();
    void queueKey(int scancode, bool pressed);
    void queueByte(uint8_t byte);
    // Draws the screen as it last stood into the window and presents it.
    void draw();
    void drawGraphics(const Screen& screen);
    void drawText(const Screen& screen);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphicsTexture_ = nullptr;
    SDL_Texture* textTexture_ = nullptr;
    bool videoStarted_ = false;
    bool audioStarted_ = false;
    uint32_t audioDevice_ = 0;  // 0: no device, tones are silent
    int audioRate_ = 0;

    ScreenPixels screenPixels_;
    Screen screen_;  // as last presented
    std::chrono::steady_clock::time_point lastPresent_{};
    std::chrono::steady_clock::time_point toneEnd_{};
    bool refreshWanted_ = false;

    // Key bytes waiting for the machine; a full queue drops further keys, as a keyboard
    // controller's buffer does.
    std::array<uint8_t, 256> keyBytes_{};
    std::size_t keyByteCount_ = 0;
};

}  // namespace bf
