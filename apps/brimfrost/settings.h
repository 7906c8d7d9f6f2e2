// The desktop game's settings file: plain "key = value" lines and "#" comments, read strictly (a
// line it cannot take is reported with its file and line, and leaves that setting at its
// default), written with a comment on every key, and given back the window as the player left it
// without a change to anything else in it.
#pragma once

#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_bindings.h"
#include "host/sdl/sdl_window.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bf {

inline constexpr int MOST_SCALE = 16;

struct Settings {
    Scaling scaling = Scaling::sharp;
    int scale = 3;
    // The window's size as the player left it, in place of the scale's; none for the scale's.
    std::optional<std::pair<int, int>> windowSize;
    bool fullscreen = false;
    bool pauseInBackground = true;
    int volume = MOST_VOLUME;
    // Per game key (in GAME_KEYS' order), the keyboard keys that press it in place of their own
    // and the controller buttons that press it.
    std::array<std::vector<SDL_Scancode>, GAME_KEYS.size()> keys;
    std::array<std::vector<SDL_GameControllerButton>, GAME_KEYS.size()> buttons;
};

// W A S D beside the arrows, and the controller's buttons as the host has them.
Settings defaultSettings();

// Reads text as a settings file over settings, which hold the defaults. Each line it cannot take
// is left out and gives one line in problems, "FILE:LINE: why", the file named as fileName.
void readSettings(
    std::string_view text, std::string_view fileName, Settings& settings, std::vector<std::string>& problems);

// The settings as a settings file, with a comment on every key.
std::string settingsText(const Settings& settings);

// The settings file `text` with its fullscreen and window-size lines rewritten to the settings'
// (or added at its end), every other line as it was.
std::string rememberedText(std::string_view text, const Settings& settings);

// The tables the host takes: each key its own code but the bound ones, the buttons as bound.
KeyBindings bindingsOf(const Settings& settings);

}  // namespace bf
