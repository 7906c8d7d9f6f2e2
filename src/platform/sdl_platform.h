// The desktop backend: an SDL2 window showing the 320 x 200 screen (or the 80 x 25 text screen
// before the graphics mode) at 4:3, the real local clock, the tone through SDL audio and the
// keyboard as scan code set 1 bytes.
#pragma once

#include "platform/platform.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace bf {

class SdlPlatform : public Platform {
public:
    // Opens the window. Returns nullptr when there is no display to open it on, with the reason
    // in whyNot. A missing audio device is no reason: the game then plays silently.
    static std::unique_ptr<SdlPlatform> create(std::string& whyNot);
    ~SdlPlatform() override;

    // Presents with vsync (at most 240 frames a second where the display gives none), then
    // delivers the pending key events.
    void showFrame() override;
    // Real local time of day, seconds since midnight.
    float clock() override;
    // Sleeps about a millisecond, delivers key events, and now and then refreshes the window.
    void idle() override;
    // A square wave on the audio device, or silence of the same length without one.
    void tone(int frequency, int ticks) override;
    // Shows the text screen, then waits as the system's key wait does.
    std::string waitForKey() override;

protected:
    // Key presses and releases become set-1 bytes; key repeats are delivered as make codes again,
    // as the PC's typematic did. Closing the window ends the program with status 0.
    void pumpEvents() override;

private:
    SdlPlatform() = default;
    bool open(std::string& whyNot);
    void openAudio();
    void close();

    // Draws the screen as it now stands into the window and presents it.
    void present();
    void drawGraphics();
    void drawText();
    void deliverKey(int scancode, bool pressed);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphicsTexture_ = nullptr;
    SDL_Texture* textTexture_ = nullptr;
    int textWidth_ = 0;
    int textHeight_ = 0;
    bool videoStarted_ = false;
    bool audioStarted_ = false;
    uint32_t audioDevice_ = 0;  // 0: no device, tones are silent
    int audioRate_ = 0;

    std::array<uint32_t, 256> palette_{};  // colour index to ARGB
    std::chrono::steady_clock::time_point lastPresent_{};
    std::chrono::steady_clock::time_point toneEnd_{};
    bool refreshWanted_ = false;
};

} // namespace bf
