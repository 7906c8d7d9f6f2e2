// The desktop window: the screen at 4:3 with black bars, scaled one of three ways, in a window
// or fullscreen on the desktop, with the game's icon and a title that can carry a short message.
#pragma once

#include "host/sdl/sdl_screen_pixels.h"
#include "machine/host.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace bf {

// sharp: whole multiples by nearest neighbour, then smoothly to the 4:3 area, so that every
// pixel is the same size to within one screen pixel; integer: whole multiples only, each pixel
// exactly the same block, the aspect as near 4:3 as whole blocks give; nearest: nearest
// neighbour straight to the 4:3 area, rows one screen pixel taller than others.
enum class Scaling { sharp, integer, nearest };

std::optional<Scaling> scalingByName(std::string_view name);

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Area&) const = default;
};

// Where a picture of sourceWidth x sourceHeight (shown at 4:3) goes in an output of
// outputWidth x outputHeight pixels, and for sharp scaling the whole-multiple enlargement that
// is smoothed into the area (the source size when there is none).
struct PictureLayout {
    Area area;
    int enlargedWidth = 0;
    int enlargedHeight = 0;
    bool operator==(const PictureLayout&) const = default;
};
PictureLayout pictureLayout(Scaling scaling, int sourceWidth, int sourceHeight, int outputWidth, int outputHeight);

// The window's size at the start (x and y 0), before it is made to fit on the display.
Area startingSize(Scaling scaling, int scale);

struct WindowSettings {
    Scaling scaling = Scaling::sharp;
    // The window starts at scale x 320 x 240; at integer scaling tall enough for the whole blocks
    // of scale columns a pixel.
    int scale = 3;
    // The window's size in place of the scale's, as a player left it; none when 0.
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    // The window's icon: iconSize x iconSize colour indices; none when empty.
    std::span<const uint8_t> icon;
    int iconSize = 0;
};

class SdlWindow {
public:
    // Opens the window; nullptr, with SDL's reason in whyNot, when it cannot. The video
    // subsystem must be started.
    static std::unique_ptr<SdlWindow> open(const WindowSettings& settings, std::string& whyNot);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Converts the screen, draws it and presents it, at most 240 times a second.
    void show(const Screen& screen);
    // Draws the screen last shown again.
    void refresh();
    bool hasPicture() const { return screen_.text != nullptr; }
    const Screen& lastScreen() const { return screen_; }
    // Lets go of the screen last shown, whose memory is about to go; what is drawn stays.
    void forgetScreen() { screen_ = Screen{}; }

    void toggleFullscreen();
    bool fullscreen() const;
    // The window's size out of fullscreen: as it is, or as it was before going fullscreen.
    std::pair<int, int> windowedSize() const;
    // "Brimfrost - message" in the title bar for two seconds.
    void titleMessage(const std::string& message);
    // "Brimfrost - status" in the title bar until another status (empty: the plain title); a
    // message shows over it for its time.
    void titleStatus(const std::string& status);
    // Puts the status or the plain title back once a message's time is up.
    void tick();
    // A replay's timeline, `fraction` of the way through, drawn beside the picture from the next
    // drawing on (sdl_timeline.h); none when empty.
    void showTimeline(std::optional<double> fraction) { timeline_ = fraction; }
    // Whether the pointer shows over the window.
    void showPointer(bool shown);

    uint32_t id() const;
    SDL_Renderer* renderer() const { return renderer_; }

private:
    explicit SdlWindow(Scaling scaling) : scaling_(scaling) { }
    bool create(const WindowSettings& settings, std::string& whyNot);
    void setIcon(std::span<const uint8_t> icon, int size);
    void setTitle(const std::string& text);
    void draw();
    void drawTimeline(const Area& picture, int outputWidth, int outputHeight);
    SDL_Texture* enlargement(int width, int height);

    Scaling scaling_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphicsTexture_ = nullptr;
    SDL_Texture* textTexture_ = nullptr;
    SDL_Texture* enlarged_ = nullptr;  // sharp scaling's whole-multiple picture
    int enlargedWidth_ = 0;
    int enlargedHeight_ = 0;
    bool targetsWork_ = false;
    std::pair<int, int> sizeBeforeFullscreen_{};

    ScreenPixels pixels_;
    Screen screen_;
    std::chrono::steady_clock::time_point lastPresent_{};
    std::optional<std::chrono::steady_clock::time_point> messageEnds_;
    std::optional<double> timeline_;
    std::string status_;
};

}  // namespace bf
