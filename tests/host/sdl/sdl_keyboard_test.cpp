// The desktop's keys as the game receives them: the window's own keys kept back, keys held by
// several sources, and everything let go when the window loses the focus.
#include "host/sdl/sdl_keyboard.h"

#include "host/sdl/sdl_bindings.h"
#include "host/sdl/sdl_controller.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bf {
namespace {

std::vector<uint8_t> taken(KeyboardBytes& keys)
{
    std::array<uint8_t, 64> bytes{};
    const std::size_t count = keys.take(bytes);
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

void tap(KeyboardBytes& keys, SDL_Scancode key, bool altHeld = false)
{
    keys.key(key, true, false, altHeld);
    keys.key(key, false, false, altHeld);
}

TEST(SdlKeyboardTest, KeysArriveAsMakeAndBreakCodesWithThePrefixForGreyKeys)
{
    KeyboardBytes keys;
    tap(keys, SDL_SCANCODE_LCTRL);
    keys.key(SDL_SCANCODE_UP, true, false, false);
    keys.key(SDL_SCANCODE_UP, true, true, false);  // the typematic repeat
    keys.key(SDL_SCANCODE_UP, false, false, false);
    EXPECT_EQ(taken(keys), (std::vector<uint8_t>{0x1D, 0x9D, 0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8}));
}

struct WindowKeyCase {
    const char* name;
    SDL_Scancode key;
    bool altHeld;
    WindowAction action;
};

// Each of the window's keys: its press is the window's, and nothing of it (press, repeat,
// release) reaches the game, which at the title would take it as the key that starts the game.
TEST(SdlKeyboardTest, TheWindowsOwnKeysNeverReachTheGame)
{
    const WindowKeyCase cases[] = {
        {"F11", SDL_SCANCODE_F11, false, WindowAction::toggleFullscreen},
        {"F12", SDL_SCANCODE_F12, false, WindowAction::saveScreenshot},
        {"Alt+Enter", SDL_SCANCODE_RETURN, true, WindowAction::toggleFullscreen},
        {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, true, WindowAction::toggleFullscreen},
        {"F11 with Alt", SDL_SCANCODE_F11, true, WindowAction::toggleFullscreen},
        {"F9", SDL_SCANCODE_F9, false, WindowAction::volumeDown},
        {"F10", SDL_SCANCODE_F10, false, WindowAction::volumeUp},
        {"P", SDL_SCANCODE_P, false, WindowAction::togglePause},
        {"P with Alt", SDL_SCANCODE_P, true, WindowAction::togglePause},
        {"Pause", SDL_SCANCODE_PAUSE, false, WindowAction::togglePause},
    };
    for (const WindowKeyCase& c : cases) {
        KeyboardBytes keys;
        EXPECT_EQ(keys.key(c.key, true, false, c.altHeld), c.action) << c.name;
        EXPECT_EQ(keys.key(c.key, true, true, c.altHeld), WindowAction::none) << c.name << " repeated";
        // Alt let go before the key: its release is still the window's.
        EXPECT_EQ(keys.key(c.key, false, false, false), WindowAction::none) << c.name;
        EXPECT_EQ(keys.pending(), 0u) << c.name;
    }
}

TEST(SdlKeyboardTest, EnterWithoutAltIsTheGamesAndAltItselfStaysTheGames)
{
    KeyboardBytes keys;
    EXPECT_EQ(keys.key(SDL_SCANCODE_RETURN, true, false, false), WindowAction::none);
    keys.key(SDL_SCANCODE_RETURN, false, false, false);
    keys.key(SDL_SCANCODE_LALT, true, false, true);
    keys.key(SDL_SCANCODE_RETURN, true, false, true);
    keys.key(SDL_SCANCODE_RETURN, false, false, true);
    keys.key(SDL_SCANCODE_LALT, false, false, false);
    EXPECT_EQ(taken(keys), (std::vector<uint8_t>{0x1C, 0x9C, 0x38, 0xB8}));
}

// Enter held down for the game, then Alt: Enter's repeats and release stay the game's, so the
// key does not stick.
TEST(SdlKeyboardTest, AKeyHeldBeforeAltWasPressedStaysTheGames)
{
    KeyboardBytes keys;
    keys.key(SDL_SCANCODE_RETURN, true, false, false);
    EXPECT_EQ(keys.key(SDL_SCANCODE_RETURN, true, true, true), WindowAction::none);
    keys.key(SDL_SCANCODE_RETURN, false, false, true);
    EXPECT_EQ(taken(keys), (std::vector<uint8_t>{0x1C, 0x1C, 0x9C}));
}

TEST(SdlKeyboardTest, LosingTheFocusReleasesEveryHeldKeyOnce)
{
    KeyboardBytes keys;
    keys.key(SDL_SCANCODE_UP, true, false, false);
    keys.key(SDL_SCANCODE_LCTRL, true, false, false);
    keys.key(SDL_SCANCODE_F12, true, false, false);
    keys.press(controllerButtonKey(SDL_CONTROLLER_BUTTON_X));
    taken(keys);
    keys.releaseAll();
    const std::vector<uint8_t> released = taken(keys);
    EXPECT_EQ(released, (std::vector<uint8_t>{0x9D, 0xA4, 0xE0, 0xC8}));
    // The releases the system sends after the focus went are not passed on a second time, nor
    // is the window key's.
    keys.key(SDL_SCANCODE_UP, false, false, false);
    keys.key(SDL_SCANCODE_LCTRL, false, false, false);
    keys.key(SDL_SCANCODE_F12, false, false, false);
    EXPECT_EQ(keys.pending(), 0u);
}

// The d-pad and the keyboard's Up are one key for the game: it goes up when the last of them
// lets go.
TEST(SdlKeyboardTest, AKeyHeldByTwoSourcesGoesUpWithTheLast)
{
    KeyboardBytes keys;
    keys.key(SDL_SCANCODE_UP, true, false, false);
    keys.press(controllerButtonKey(SDL_CONTROLLER_BUTTON_DPAD_UP));
    keys.key(SDL_SCANCODE_UP, false, false, false);
    EXPECT_EQ(taken(keys), (std::vector<uint8_t>{0xE0, 0x48}));
    keys.release(controllerButtonKey(SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_EQ(taken(keys), (std::vector<uint8_t>{0xE0, 0xC8}));
    keys.release(controllerButtonKey(SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_EQ(keys.pending(), 0u);
}

// W bound to Up and Space to nothing: W sends exactly the grey Up's bytes, its repeats too, and
// held beside the real Up it is the same key, which goes up with the last of the two; Space is
// never seen, and a key left unbound keeps its own code.
TEST(SdlKeyboardTest, ABoundKeySendsTheBytesOfTheGamesKeyItIsBoundTo)
{
    KeyBindings bindings = plainBindings();
    bindings.keys[SDL_SCANCODE_W] = GREY_KEY_UP;
    bindings.keys[SDL_SCANCODE_SPACE] = 0;
    KeyboardBytes keys;
    keys.bind(bindings.keys);
    keys.key(SDL_SCANCODE_W, true, false, false);
    keys.key(SDL_SCANCODE_W, true, true, false);
    keys.key(SDL_SCANCODE_UP, true, false, false);
    keys.key(SDL_SCANCODE_W, false, false, false);
    EXPECT_EQ(taken(keys), (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0x48}));
    keys.key(SDL_SCANCODE_UP, false, false, false);
    tap(keys, SDL_SCANCODE_SPACE);
    tap(keys, SDL_SCANCODE_Q);
    EXPECT_EQ(taken(keys), (std::vector<uint8_t>{0xE0, 0xC8, 0x10, 0x90}));
}

TEST(SdlKeyboardTest, AFullQueueDropsFurtherBytesAndTakingFreesIt)
{
    KeyboardBytes keys;
    for (int i = 0; i < 200; ++i)
        tap(keys, SDL_SCANCODE_A);
    EXPECT_EQ(keys.pending(), 256u);
    std::array<uint8_t, 10> some{};
    EXPECT_EQ(keys.take(some), 10u);
    EXPECT_EQ(some[0], 0x1E);
    EXPECT_EQ(some[1], 0x9E);
    EXPECT_EQ(keys.pending(), 246u);
}

}  // namespace
}  // namespace bf
