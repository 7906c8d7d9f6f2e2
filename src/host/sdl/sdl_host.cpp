#include "host/sdl/sdl_host.h"

#include "host/sdl/sdl_screenshot.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>

namespace bf {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double TICKS_PER_SECOND = 18.2;
constexpr double SECONDS_PER_DAY = 86400.0;
// The longest pass of the game's own waits (the title, the end): an event ends it sooner, and
// their clock deadlines are half a second and a second. Fifty passes a second keep the title
// at about half a percent of a core; a tone still sounding is waited for to its end.
constexpr auto IDLE_WAIT = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(20));
// Standing still, the events are all there is to wait for.
constexpr int WAIT_MS = 100;
constexpr const char* PAUSED_STATUS = "Paused: P, Pause or a controller's Start goes on";
constexpr const char* END_STATUS = "Enter plays again, Esc quits";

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
    waitForEvents(IDLE_WAIT);
    if (closed_)
        throw WindowClosed();
}

void SdlHost::tone(int frequency, int ticks)
{
    if (ticks <= 0)
        return;
    // A new tone waits for the one still sounding.
    for (Clock::duration left = toneEnd_ - gameTime(); left > Clock::duration::zero(); left = toneEnd_ - gameTime()) {
        waitForEvents(std::min(left, IDLE_WAIT));
        if (closed_)
            throw WindowClosed();
    }
    const double seconds = ticks / TICKS_PER_SECOND;
    toneEnd_ = gameTime() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    audio_.play(frequency, seconds);
}

void SdlHost::present(const Screen& screen)
{
    window_->show(screen);
    showPointer();
    pumpEvents();
}

std::size_t SdlHost::takeKeyBytes(std::span<uint8_t> bytes) { return keys_.take(bytes); }

EndChoice SdlHost::waitAfterEnd()
{
    window_->titleStatus(END_STATUS);
    window_->showPointer(true);
    std::optional<EndChoice> choice;
    while (!choice && !closed_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, WAIT_MS) != 0)
            choice = endChoice(event);
        window_->tick();
        if (refreshWanted_) {
            refreshWanted_ = false;
            window_->refresh();
        }
    }
    window_->titleStatus("");
    if (closed_ || choice != EndChoice::playAgain)
        return EndChoice::quit;
    keys_ = KeyboardBytes();
    keys_.bind(settings_.bindings.keys);
    controllers_.forgetHeld();
    window_->forgetScreen();
    showPointer();
    return EndChoice::playAgain;
}

std::optional<EndChoice> SdlHost::endChoice(const SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        const SDL_Scancode scancode = event.key.keysym.scancode;
        const WindowAction action = windowAction(scancode, (event.key.keysym.mod & KMOD_ALT) != 0);
        if (action != WindowAction::none) {
            // The pause is for a game under way.
            if (action != WindowAction::togglePause)
                perform(action);
            return std::nullopt;
        }
        if (scancode >= 0 && scancode < SDL_NUM_SCANCODES)
            noRepeat_[static_cast<std::size_t>(scancode)] = true;
        // Ctrl, Alt, Shift and the system keys alone are no answer, as at the title: a player
        // still firing or strafing when the game ended does not quit by it.
        if (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI)
            return std::nullopt;
        const bool again = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
        return again ? EndChoice::playAgain : EndChoice::quit;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN)
        return EndChoice::quit;
    if (event.type == SDL_CONTROLLERBUTTONDOWN && controllers_.has(event.cbutton.which))
        return event.cbutton.button == SDL_CONTROLLER_BUTTON_A ? EndChoice::playAgain : EndChoice::quit;
    handle(event);
    return std::nullopt;
}

void SdlHost::pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        handle(event);
    window_->tick();
    if (refreshWanted_) {
        refreshWanted_ = false;
        window_->refresh();
    }
    if (standsStill())
        standStill();
}

void SdlHost::waitForEvents(Clock::duration most)
{
    // Whole milliseconds, rounded up, so that a wait for the last of a tone does not spin.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(most).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(milliseconds)) != 0)
        handle(event);
    pumpEvents();
}

void SdlHost::forgetKeys()
{
    keys_.releaseAll();
    controllers_.forgetHeld();
    std::array<uint8_t, 256> dropped{};
    keys_.take(dropped);
}

void SdlHost::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(event.key); break;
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
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
        // Paused, the controller's start alone is taken (to resume); its other presses are not
        // the game's, as the keyboard's are not.
        if (paused_ && !(event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == PAUSE_BUTTON))
            break;
        perform(controllers_.event(event, keys_));
        break;
    default: perform(controllers_.event(event, keys_)); break;
    }
}

void SdlHost::key(const SDL_KeyboardEvent& event)
{
    const SDL_Scancode scancode = event.keysym.scancode;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return;
    const auto index = static_cast<std::size_t>(scancode);
    const bool pressed = event.type == SDL_KEYDOWN;
    const bool repeat = event.repeat != 0;
    const bool altHeld = (event.keysym.mod & KMOD_ALT) != 0;
    if (replayKeysTaken_ && replayKeys_.key(scancode, pressed, repeat))
        return;
    if (!pressed)
        noRepeat_[index] = false;
    else if (!repeat)
        noRepeat_[index] = !window_->lastScreen().graphicsMode;
    else if (noRepeat_[index])
        return;
    // Paused, only the window's keys are taken; the game's presses wait for it to go on.
    if (pressed && paused_ && windowAction(scancode, altHeld) == WindowAction::none)
        return;
    perform(keys_.key(scancode, pressed, repeat, altHeld));
}

void SdlHost::perform(WindowAction action)
{
    switch (action) {
    case WindowAction::toggleFullscreen: window_->toggleFullscreen(); break;
    case WindowAction::saveScreenshot: screenshot(); break;
    case WindowAction::volumeDown: changeVolume(-VOLUME_STEP); break;
    case WindowAction::volumeUp: changeVolume(VOLUME_STEP); break;
    case WindowAction::togglePause: setPaused(!paused_); break;
    case WindowAction::none: break;
    }
}

void SdlHost::setPaused(bool paused)
{
    paused_ = paused;
    if (paused_) {
        // As when the window loses the focus: nothing stays held while the game stands still.
        keys_.releaseAll();
        controllers_.forgetHeld();
    }
    window_->titleStatus(paused_ ? PAUSED_STATUS : "");
    showPointer();
}

bool SdlHost::standsStill() const { return !closed_ && (paused_ || (background_ && settings_.pauseInBackground)); }

// The game stands still: no frame runs and its clock does not move until the window is in front
// again and not paused. Events are still taken in, so the window is drawn when uncovered and can
// be closed.
void SdlHost::standStill()
{
    const Clock::time_point start = Clock::now();
    audio_.hold(true);
    while (standsStill()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, WAIT_MS) != 0)
            handle(event);
        window_->tick();
        if (refreshWanted_) {
            refreshWanted_ = false;
            window_->refresh();
        }
    }
    audio_.hold(false);
    stillTime_ += Clock::now() - start;
}

// The pointer is hidden over the game's picture while it plays; it shows at the title, paused
// and after the end, where it may be wanted.
void SdlHost::showPointer() { window_->showPointer(!window_->lastScreen().graphicsMode || paused_); }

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
