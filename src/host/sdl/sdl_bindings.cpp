/*
 * Translates between the names in settings and the indices and codes the bindings use, and builds
 * the default tables. Lookups by name give nullopt for an unknown name, so the caller can tell a
 * bad setting from a valid one.
 */
#include "host/sdl/sdl_bindings.h"

#include "host/sdl/sdl_controller.h"
#include "host/sdl/sdl_key_map.h"

#include <SDL_keyboard.h>

namespace bf {

std::optional<std::size_t> gameKeyByName(std::string_view name)
{
    for (std::size_t index = 0; index < GAME_KEYS.size(); ++index)
        if (GAME_KEYS[index].name == name)
            return index;
    return std::nullopt;
}

KeyBindings plainBindings()
{
    KeyBindings bindings;
    // The tables are indexed by SDL's own numbers, so an event's scancode or button finds its code
    // directly.
    for (std::size_t key = 0; key < bindings.keys.size(); ++key)
        bindings.keys[key] = setOneCode(static_cast<SDL_Scancode>(key));
    for (std::size_t button = 0; button < bindings.buttons.size(); ++button)
        bindings.buttons[button] = controllerButtonKey(static_cast<SDL_GameControllerButton>(button));
    return bindings;
}

std::optional<SDL_Scancode> keyByName(std::string_view name)
{
    // SDL reads the name as a C string: "W" and a NUL more would be W.
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    // The copy supplies the closing NUL that a string_view need not have. SDL answers an unknown
    // name with SDL_SCANCODE_UNKNOWN, refused below.
    const SDL_Scancode key = SDL_GetScancodeFromName(std::string(name).c_str());
    if (key <= SDL_SCANCODE_UNKNOWN || key >= SDL_NUM_SCANCODES)
        return std::nullopt;
    return key;
}

std::string keyName(SDL_Scancode key) { return SDL_GetScancodeName(key); }

std::optional<SDL_GameControllerButton> buttonByName(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(std::string(name).c_str());
    if (button <= SDL_CONTROLLER_BUTTON_INVALID || button >= SDL_CONTROLLER_BUTTON_MAX)
        return std::nullopt;
    return button;
}

std::string buttonName(SDL_GameControllerButton button)
{
    const char* name = SDL_GameControllerGetStringForButton(button);
    // SDL gives null for a button it has no name for, and a std::string must not be made from
    // null.
    return name != nullptr ? name : "";
}

}  // namespace bf
