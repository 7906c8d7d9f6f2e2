// The game's keys a player may give keys and buttons of their own, by the names the settings
// file calls them, and the tables a binding makes: for each keyboard key and controller button,
// the set-1 key it presses. A bound key still reaches the game only as the bytes of the game's
// own key, so nothing in the game knows.
#pragma once

#include "core/game_keys.h"
#include "host/sdl/sdl_key_map.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bf {

struct GameKey {
    std::string_view name;  // "up", as in the settings file's key.up and button.up
    uint16_t code;          // its set-1 code, as setOneCode gives it
};

inline constexpr uint16_t GREY_KEY_UP = EXTENDED_KEY | KEY_UP;
inline constexpr uint16_t GREY_KEY_DOWN = EXTENDED_KEY | KEY_DOWN;
inline constexpr uint16_t GREY_KEY_LEFT = EXTENDED_KEY | KEY_LEFT;
inline constexpr uint16_t GREY_KEY_RIGHT = EXTENDED_KEY | KEY_RIGHT;

inline constexpr std::array<GameKey, 10> GAME_KEYS = {{
    {"up", GREY_KEY_UP},
    {"down", GREY_KEY_DOWN},
    {"left", GREY_KEY_LEFT},
    {"right", GREY_KEY_RIGHT},
    {"strafe", KEY_ALT},
    {"fire", KEY_CTRL},
    {"gun-1", KEY_ONE},
    {"gun-2", KEY_TWO},
    {"cheat", KEY_J},
    {"give-up", KEY_ESC},
}};

// The index in GAME_KEYS of the key of that name.
std::optional<std::size_t> gameKeyByName(std::string_view name);

struct KeyBindings {
    // Per keyboard key, the set-1 code it sends; 0 for none.
    std::array<uint16_t, SDL_NUM_SCANCODES> keys{};
    // Per controller button, the set-1 code it presses; 0 for none.
    std::array<uint16_t, SDL_CONTROLLER_BUTTON_MAX> buttons{};
};

// Every keyboard key its own code (setOneCode), the buttons as controllerButtonKey has them.
KeyBindings plainBindings();

// A keyboard key by SDL's name of its place (any case: "W", "left shift", "Keypad 8").
std::optional<SDL_Scancode> keyByName(std::string_view name);
std::string keyName(SDL_Scancode key);
// A controller button by SDL's name of it ("a", "dpup", "leftshoulder").
std::optional<SDL_GameControllerButton> buttonByName(std::string_view name);
std::string buttonName(SDL_GameControllerButton button);

}  // namespace bf
