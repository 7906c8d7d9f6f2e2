#include "host/sdl/sdl_host.h"

#include "host/sdl/sdl_screenshot.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <thread>

namespace bf {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double TICKS_PER_SECOND = 18.2;
constexpr double SECONDS_PER_DAY = 86400.0;
// During long waits the window is drawn again this often, so that it never looks hung.
constexpr auto REFRESH_INTERVAL = std::chrono::milliseconds(100);
constexpr int BACKGROUND_WAIT_MS = 100;

std::tm localTime(std::time_t when)
{
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    return local;
}

}  // namespace

SdlHost::SdlHost(const SdlHostSettings& settings) : settings_(settings), mute_(settings.mute) { }

std::unique_ptr<SdlHost> SdlHost::create(const SdlHostSettings& settings, std::string& whyNot)
{
    std::unique_ptr<SdlHost> host(new SdlHost(settings));
    if (!host->open(whyNot))
        return nullptr;
    return host;
}

SdlHost::~SdlHost() { close(); }

bool SdlHost::open(std::string& whyNot)
{
    SDL_SetMainReady();
    // Only drivers that show a window to someone. Left to itself SDL would fall back to its
    // offscreen driver and the game would play unseen. Wayland is tried only where a session of
    // it can exist, so that a machine without one prints no complaint of the Wayland library.
    // SDL_VIDEODRIVER in the environment still overrides this.
    std::string drivers = "x11,";
    if (SDL_getenv("WAYLAND_DISPLAY") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr)
        drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // A fullscreen window that loses the focus stays where it is rather than going down to the
    // task bar.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = SDL_GetError();
        return false;
    }
    videoStarted_ = true;

    window_ = SdlWindow::open(settings_.window, whyNot);
    if (!window_)
        return false;

    // Keys arrive as scan codes; the system's keyboard routine makes the characters.
    SDL_StopTextInput();
    keys_.bind(settings_.bindings.keys);
    audio_.setVolume(settings_.volume);
    if (!mute_)
        audio_.open();
    controllers_.bind(settings_.bindings.buttons);
    controllers_.open();
    return true;
}

void SdlHost::close()
{
    controllers_.close();
    audio_.close();
    window_.reset();
    if (videoStarted_) {
        videoStarted_ = false;
        SDL_Quit();
    }
}

float SdlHost::clock()
{
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t wholeSeconds = system_clock::to_time_t(now);
    const std::tm local = localTime(wholeSeconds);
    const double fraction = duration<double>(now - system_clock::from_time_t(wholeSeconds)).count();
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    // The time the game stood still is taken off, so that for the game none of it passed.
    seconds = std::fmod(seconds - duration<double>(stillTime_).count(), SECONDS_PER_DAY);
    if (seconds < 0)
        seconds += SECONDS_PER_DAY;
    const float reading = static_cast<float>(seconds);
    // The last moments before midnight can round up to a full day, which is midnight again.
    return reading >= 86400.0f ? 0.0f : reading;
}

void SdlHost::idle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pumpEvents();
    if (closed_)
        throw WindowClosed();
    if (window_->hasPicture() && Clock::now() - lastRefresh_ >= REFRESH_INTERVAL) {
        window_->refresh();
        lastRefresh_ = Clock::now();
    }
}

void SdlHost::tone(int frequency, int ticks)
{
    if (ticks <= 0)
        return;
    // A new tone waits for the one still sounding.
    while (gameTime() < toneEnd_)
        idle();
    const double seconds = ticks / TICKS_PER_SECOND;
    toneEnd_ = gameTime() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    audio_.play(frequency, seconds);
}

void SdlHost::present(const Screen& screen)
{
    window_->show(screen);
    lastRefresh_ = Clock::now();
    pumpEvents();
}

std::size_t SdlHost::takeKeyBytes(std::span<uint8_t> bytes) { return keys_.take(bytes); }

void SdlHost::pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        handle(event);
    window_->tick();
    if (refreshWanted_) {
        refreshWanted_ = false;
        window_->refresh();
        lastRefresh_ = Clock::now();
    }
    if (background_ && settings_.pauseInBackground && !closed_)
        standStill();
}

void SdlHost::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool pressed = event.type == SDL_KEYDOWN;
        const bool altHeld = (event.key.keysym.mod & KMOD_ALT) != 0;
        const WindowAction action = keys_.key(event.key.keysym.scancode, pressed, event.key.repeat != 0, altHeld);
        if (action == WindowAction::toggleFullscreen)
            window_->toggleFullscreen();
        else if (action == WindowAction::saveScreenshot)
            screenshot();
        else if (action == WindowAction::volumeDown || action == WindowAction::volumeUp)
            changeVolume(action == WindowAction::volumeUp ? VOLUME_STEP : -VOLUME_STEP);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            // Nothing stays held while the keys go to another window.
            keys_.releaseAll();
            controllers_.forgetHeld();
            background_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: background_ = false; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: refreshWanted_ = true; break;
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
        default: break;
        }
        break;
    default: controllers_.event(event, keys_); break;
    }
}

// The game stands still: no frame runs and its clock does not move until the window is in front
// again. Events are still taken in, so the window is drawn when uncovered and can be closed.
void SdlHost::standStill()
{
    const Clock::time_point start = Clock::now();
    audio_.hold(true);
    while (background_ && !closed_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, BACKGROUND_WAIT_MS) != 0)
            handle(event);
        window_->tick();
        if (refreshWanted_) {
            refreshWanted_ = false;
            window_->refresh();
        }
    }
    audio_.hold(false);
    stillTime_ += Clock::now() - start;
    lastRefresh_ = Clock::now();
}

void SdlHost::screenshot()
{
    if (!window_->hasPicture())
        return;
    std::string error;
    const auto name = saveScreenshot(window_->lastScreen(), localTime(std::time(nullptr)), error);
    window_->titleMessage(name ? "saved " + *name : "no screenshot: " + error);
}

void SdlHost::changeVolume(int change)
{
    audio_.setVolume(audio_.volume() + change);
    window_->titleMessage("volume " + std::to_string(audio_.volume()) + (mute_ ? " (no sound)" : ""));
}

}  // namespace bf
