// The desktop host opened, shown and closed on SDL's dummy video driver, with events handed to
// it as the window system would: the window's own keys, the focus going and coming, a controller
// plugged in, the window closed.
#include "host/sdl/sdl_host.h"

#include "core/game_keys.h"
#include "machine/console.h"
#include "support/virtual_controller.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace bf {
namespace {

using namespace std::chrono_literals;

class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    std::unique_ptr<SdlHost> open(bool pauseInBackground = true)
    {
        SdlHostSettings settings;
        settings.mute = true;
        settings.pauseInBackground = pauseInBackground;
        std::string whyNot;
        auto host = SdlHost::create(settings, whyNot);
        EXPECT_TRUE(host) << whyNot;
        return host;
    }

    void showGraphics(SdlHost& host) { host.present(Screen{true, video_, &text_}); }
    void showTitle(SdlHost& host) { host.present(Screen{false, {}, &text_}); }

    static std::vector<uint8_t> keyBytes(SdlHost& host)
    {
        std::array<uint8_t, 64> bytes{};
        const std::size_t count = host.takeKeyBytes(bytes);
        return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    static void pushKey(SDL_Scancode key, bool pressed, Uint16 mod = KMOD_NONE, bool repeat = false)
    {
        SDL_Event event{};
        event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    static void pushTap(SDL_Scancode key)
    {
        pushKey(key, true);
        pushKey(key, false);
    }

    static bool pointerShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

    static void pushWindowEvent(Uint8 what)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }

    std::vector<uint8_t> video_ = std::vector<uint8_t>(320 * 200, 1);
    Console text_;
};

TEST_F(SdlHostTest, OpensShowsBothScreensAndClosesSDLAgain)
{
    {
        auto host = open();
        ASSERT_TRUE(host);
        showTitle(*host);
        showGraphics(*host);
        host->idle();
        host->tone(40, 1);
        const float now = host->clock();
        EXPECT_GE(now, 0.0f);
        EXPECT_LT(now, 86400.0f);
        EXPECT_FALSE(host->silent());  // muted, so not missing anything
        EXPECT_TRUE(keyBytes(*host).empty());
    }
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

// At the title any key would start the game: F11, F12 and Alt+Enter must not be such a key. Alt
// alone is the game's (it strafes).
TEST_F(SdlHostTest, TheWindowsOwnKeysNeverReachTheGame)
{
    const auto folder = std::filesystem::temp_directory_path() / ("brimfrost-host-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        auto host = open();
        ASSERT_TRUE(host);
        showTitle(*host);
        pushKey(SDL_SCANCODE_F11, true);
        pushKey(SDL_SCANCODE_F11, false);
        pushKey(SDL_SCANCODE_F12, true);
        pushKey(SDL_SCANCODE_F12, false);
        pushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
        pushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
        pushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
        pushKey(SDL_SCANCODE_LALT, false);
        showTitle(*host);
        EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x38, 0xB8}));
    }
    std::filesystem::current_path(before);
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        shots += entry.path().filename().string().rfind("brimfrost-", 0) == 0 ? 1 : 0;
    std::filesystem::remove_all(folder);
    EXPECT_EQ(shots, 1);
}

// Focus lost with Up held: Up goes up for the game, and the host holds the game until the focus
// comes back, with the game's clock standing still meanwhile.
TEST_F(SdlHostTest, InTheBackgroundNoFrameRunsAndTheClockStandsStill)
{
    auto host = open();
    ASSERT_TRUE(host);
    showGraphics(*host);
    pushKey(SDL_SCANCODE_UP, true);
    showGraphics(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0x48}));

    const float clockBefore = host->clock();
    const auto start = std::chrono::steady_clock::now();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    std::thread comesBack([] {
        std::this_thread::sleep_for(600ms);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    showGraphics(*host);
    comesBack.join();
    const auto away = std::chrono::steady_clock::now() - start;
    const float clockAfter = host->clock();

    EXPECT_GE(away, 550ms);
    EXPECT_LT(clockAfter - clockBefore, 0.2f);
    EXPECT_FALSE(host->inBackground());
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0xC8}));
}

TEST_F(SdlHostTest, WithoutPausingTheGameRunsOnInTheBackground)
{
    auto host = open(false);
    ASSERT_TRUE(host);
    pushKey(SDL_SCANCODE_LCTRL, true);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const auto start = std::chrono::steady_clock::now();
    showGraphics(*host);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_TRUE(host->inBackground());
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x1D, 0x9D}));
}

// P and Pause stand the game still as the background does: no frame runs, the clock stands still
// and the pointer shows until the key again; what was held goes up, and the game's keys pressed
// meanwhile are not the game's.
TEST_F(SdlHostTest, PausedByAKeyTheGameStandsStillUntilTheKeyAgain)
{
    for (const SDL_Scancode pauseKey : {SDL_SCANCODE_P, SDL_SCANCODE_PAUSE}) {
        auto host = open();
        ASSERT_TRUE(host);
        showGraphics(*host);
        EXPECT_FALSE(pointerShown()) << "over the picture while playing";
        pushKey(SDL_SCANCODE_UP, true);
        showGraphics(*host);
        EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0x48}));

        const float clockBefore = host->clock();
        const auto start = std::chrono::steady_clock::now();
        pushTap(pauseKey);
        bool pointerWhilePaused = false;
        std::thread goesOn([&] {
            std::this_thread::sleep_for(600ms);
            pointerWhilePaused = pointerShown();
            pushTap(SDL_SCANCODE_ESCAPE);
            pushKey(SDL_SCANCODE_UP, false);
            pushTap(pauseKey);
        });
        showGraphics(*host);
        goesOn.join();
        const auto away = std::chrono::steady_clock::now() - start;
        const float clockAfter = host->clock();

        EXPECT_GE(away, 550ms) << SDL_GetScancodeName(pauseKey);
        EXPECT_LT(clockAfter - clockBefore, 0.2f) << SDL_GetScancodeName(pauseKey);
        EXPECT_FALSE(host->paused());
        EXPECT_TRUE(pointerWhilePaused);
        EXPECT_FALSE(pointerShown());
        EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0xC8})) << SDL_GetScancodeName(pauseKey);
    }
}

// A key pressed at the title (the text screen) was the key it waited for: held on, it gives the
// game no repeats, which would be presses of the game's own (Esc giving up the game at once). A
// key pressed during play repeats as the PC's typematic does.
TEST_F(SdlHostTest, AKeyHeldFromTheTitleSendsNoRepeatsIntoTheGame)
{
    auto host = open();
    ASSERT_TRUE(host);
    showTitle(*host);
    EXPECT_TRUE(pointerShown());
    pushKey(SDL_SCANCODE_ESCAPE, true);
    pushKey(SDL_SCANCODE_ESCAPE, true, KMOD_NONE, true);
    showTitle(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x01}));
    showGraphics(*host);
    pushKey(SDL_SCANCODE_ESCAPE, true, KMOD_NONE, true);
    pushKey(SDL_SCANCODE_ESCAPE, true, KMOD_NONE, true);
    pushKey(SDL_SCANCODE_UP, true);
    pushKey(SDL_SCANCODE_UP, true, KMOD_NONE, true);
    showGraphics(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0x48}));
    pushKey(SDL_SCANCODE_ESCAPE, false);
    pushKey(SDL_SCANCODE_ESCAPE, true);
    pushKey(SDL_SCANCODE_ESCAPE, true, KMOD_NONE, true);
    showGraphics(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x81, 0x01, 0x01}));
}

struct EndCase {
    const char* name;
    std::vector<SDL_Event> events;
    EndChoice choice;
};

SDL_Event keyEvent(SDL_Scancode key, bool pressed, bool repeat = false)
{
    SDL_Event event{};
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = key;
    return event;
}

SDL_Event eventOfType(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

// After the end the window waits for the player: Enter plays again, any other key, a click or
// closing quits. The repeats of a key held from the game do not count, nor do Ctrl, Alt and
// Shift alone, and the window's own keys still do their work there.
TEST_F(SdlHostTest, AfterTheEndEnterPlaysAgainAndAnythingElseQuits)
{
    const SDL_Event enter = keyEvent(SDL_SCANCODE_RETURN, true);
    const EndCase cases[] = {
        {"Enter", {enter}, EndChoice::playAgain},
        {"keypad Enter", {keyEvent(SDL_SCANCODE_KP_ENTER, true)}, EndChoice::playAgain},
        {"Esc", {keyEvent(SDL_SCANCODE_ESCAPE, true)}, EndChoice::quit},
        {"Space", {keyEvent(SDL_SCANCODE_SPACE, true)}, EndChoice::quit},
        {"a click", {eventOfType(SDL_MOUSEBUTTONDOWN)}, EndChoice::quit},
        {"closing", {eventOfType(SDL_QUIT)}, EndChoice::quit},
        {"Ctrl held on", {keyEvent(SDL_SCANCODE_LCTRL, true, true), enter}, EndChoice::playAgain},
        {"Ctrl let go", {keyEvent(SDL_SCANCODE_LCTRL, false), enter}, EndChoice::playAgain},
        {"Ctrl pressed", {keyEvent(SDL_SCANCODE_RCTRL, true), enter}, EndChoice::playAgain},
        {"Alt pressed", {keyEvent(SDL_SCANCODE_LALT, true), keyEvent(SDL_SCANCODE_ESCAPE, true)}, EndChoice::quit},
        {"P", {keyEvent(SDL_SCANCODE_P, true), keyEvent(SDL_SCANCODE_P, false), enter}, EndChoice::playAgain},
        {"F11", {keyEvent(SDL_SCANCODE_F11, true), keyEvent(SDL_SCANCODE_F11, false), enter}, EndChoice::playAgain},
    };
    for (const EndCase& c : cases) {
        auto host = open();
        ASSERT_TRUE(host);
        showGraphics(*host);
        pushKey(SDL_SCANCODE_LCTRL, true);
        showGraphics(*host);
        for (SDL_Event event : c.events)
            SDL_PushEvent(&event);
        EXPECT_EQ(host->waitAfterEnd(), c.choice) << c.name;
        EXPECT_TRUE(pointerShown()) << c.name;
        EXPECT_FALSE(host->paused()) << c.name;
        if (c.choice == EndChoice::playAgain) {
            // A new game: nothing of the last one's keys, and the Enter held on gives the title
            // no repeat.
            pushKey(SDL_SCANCODE_RETURN, true, KMOD_NONE, true);
            showTitle(*host);
            EXPECT_EQ(keyBytes(*host), std::vector<uint8_t>{}) << c.name;
        }
    }
}

// Closing lets a frame finish (the program stops before the next); a wait of the game's ends.
TEST_F(SdlHostTest, ClosingTheWindowStopsTheRun)
{
    auto host = open();
    ASSERT_TRUE(host);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    showGraphics(*host);
    EXPECT_TRUE(host->windowClosed());
    EXPECT_THROW(host->idle(), WindowClosed);
}

// A controller plugged in while playing: its buttons and stick reach the game as keys, and what
// it holds goes up when it is pulled out.
TEST_F(SdlHostTest, AControllerPluggedInWhilePlayingPlaysAsKeys)
{
    // The dummy driver never gives its window the focus, and without it SDL holds controller
    // events back.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    auto host = open();
    ASSERT_TRUE(host);
    showGraphics(*host);

    const int device = test::attachVirtualController();
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    showGraphics(*host);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    showGraphics(*host);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    showGraphics(*host);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    showGraphics(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x1D, 0x9D, 0xE0, 0x4B}));

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    showGraphics(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0xCB}));
}

// Keys and buttons bound: W is Up to the game, the right shoulder fires and A does nothing; F9
// and F10 move the volume by ten from where the settings put it, within 0 to 100, and are never
// the game's.
TEST_F(SdlHostTest, BoundKeysAndButtonsReachTheGameAsTheirGameKeys)
{
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    SdlHostSettings settings;
    settings.mute = true;
    settings.volume = 90;
    settings.bindings.keys[SDL_SCANCODE_W] = GREY_KEY_UP;
    settings.bindings.buttons[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] = KEY_CTRL;
    settings.bindings.buttons[SDL_CONTROLLER_BUTTON_A] = 0;
    std::string whyNot;
    auto host = SdlHost::create(settings, whyNot);
    ASSERT_TRUE(host) << whyNot;
    showGraphics(*host);

    pushKey(SDL_SCANCODE_W, true);
    pushKey(SDL_SCANCODE_W, false);
    for (SDL_Scancode key : {SDL_SCANCODE_F10, SDL_SCANCODE_F10, SDL_SCANCODE_F9}) {
        pushKey(key, true);
        pushKey(key, false);
    }
    showGraphics(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8}));
    EXPECT_EQ(host->volume(), 90);

    const int device = test::attachVirtualController();
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    showGraphics(*host);
    for (SDL_GameControllerButton button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}) {
        SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
        showGraphics(*host);
        SDL_JoystickSetVirtualButton(joystick, button, SDL_RELEASED);
        showGraphics(*host);
    }
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x1D, 0x9D}));
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);

    for (int press = 0; press < 12; ++press) {
        pushKey(SDL_SCANCODE_F9, true);
        pushKey(SDL_SCANCODE_F9, false);
    }
    showGraphics(*host);
    EXPECT_EQ(host->volume(), 0);
    EXPECT_EQ(keyBytes(*host), std::vector<uint8_t>{});
}

// A controller's start pauses and resumes as P does, with the clock standing still; its back
// button is Esc; after the end its A plays again.
TEST_F(SdlHostTest, AControllersStartPausesItsBackIsEscAndItsAPlaysAgain)
{
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    auto host = open();
    ASSERT_TRUE(host);
    showGraphics(*host);
    const int device = test::attachVirtualController();
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    showGraphics(*host);
    auto button = [&](SDL_GameControllerButton which, Uint8 state) {
        SDL_JoystickSetVirtualButton(joystick, which, state);
        showGraphics(*host);
    };

    button(SDL_CONTROLLER_BUTTON_BACK, SDL_PRESSED);
    button(SDL_CONTROLLER_BUTTON_BACK, SDL_RELEASED);
    button(SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x01, 0x81, 0xE0, 0x48}));

    const float clockBefore = host->clock();
    const auto start = std::chrono::steady_clock::now();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    // The controller's state is taken in on this thread; the thread beside only changes it.
    std::thread goesOn([&] {
        std::this_thread::sleep_for(300ms);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, SDL_PRESSED);
        std::this_thread::sleep_for(300ms);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    });
    showGraphics(*host);
    goesOn.join();
    const auto away = std::chrono::steady_clock::now() - start;
    EXPECT_GE(away, 550ms);
    EXPECT_LT(host->clock() - clockBefore, 0.2f);
    EXPECT_FALSE(host->paused());
    // Up went up at the pause; the west button pressed while paused is not the game's J.
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0xE0, 0xC8}));

    button(SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
    button(SDL_CONTROLLER_BUTTON_X, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(host->waitAfterEnd(), EndChoice::playAgain);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
}

// During a replay in the window its keys are its own, in the order pressed and once a press;
// the rest still come in as the game's bytes, which a game taken over never sees.
TEST_F(SdlHostTest, AReplaysKeysAreItsOwnAndForgottenKeysNeverReachTheGame)
{
    SdlHostSettings settings;
    settings.mute = true;
    settings.bindings.keys[SDL_SCANCODE_W] = GREY_KEY_UP;
    std::string whyNot;
    auto host = SdlHost::create(settings, whyNot);
    ASSERT_TRUE(host) << whyNot;
    host->takeReplayKeys(true);
    showGraphics(*host);
    pushKey(SDL_SCANCODE_SPACE, true);
    pushKey(SDL_SCANCODE_SPACE, false);
    pushKey(SDL_SCANCODE_UP, true);
    pushKey(SDL_SCANCODE_RIGHT, true);
    pushKey(SDL_SCANCODE_RIGHT, true, KMOD_NONE, true);
    pushKey(SDL_SCANCODE_RIGHT, false);
    pushKey(SDL_SCANCODE_EQUALS, true);
    pushKey(SDL_SCANCODE_T, true);
    showGraphics(*host);
    const std::vector<ReplayKey> expected = {
        ReplayKey::pause, ReplayKey::on, ReplayKey::faster, ReplayKey::takeOver, ReplayKey::none};
    for (const ReplayKey key : expected)
        EXPECT_EQ(host->replayKey(), key);
    host->forgetKeys();
    EXPECT_TRUE(keyBytes(*host).empty());

    host->takeReplayKeys(false);
    pushKey(SDL_SCANCODE_UP, false);
    pushKey(SDL_SCANCODE_T, false);
    pushKey(SDL_SCANCODE_SPACE, true);
    // The bindings stay: W is Up's.
    pushKey(SDL_SCANCODE_W, true);
    showGraphics(*host);
    EXPECT_EQ(keyBytes(*host), (std::vector<uint8_t>{0x39, 0xE0, 0x48}));
    EXPECT_EQ(host->replayKey(), ReplayKey::none);
}

}  // namespace
}  // namespace bf
