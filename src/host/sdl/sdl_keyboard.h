// The desktop's keyboard bytes: keys and controller buttons as scan code set 1 bytes for the
// machine, less the keys the window keeps for itself.
#pragma once

#include <SDL_scancode.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bf {

// What the window does with one of its own keys.
enum class WindowAction { none, toggleFullscreen, saveScreenshot, volumeDown, volumeUp, togglePause };

// The window's own keys: Alt+Enter and F11 toggle fullscreen, F12 saves a screenshot, F9 and F10
// turn the volume down and up, P and Pause pause and resume. withAlt: the key is the window's
// only with Alt held (Enter alone is the game's).
struct WindowKey {
    SDL_Scancode key;
    bool withAlt;
    WindowAction action;
};
inline constexpr std::array<WindowKey, 8> WINDOW_KEYS = {{
    {SDL_SCANCODE_F9, false, WindowAction::volumeDown},
    {SDL_SCANCODE_F10, false, WindowAction::volumeUp},
    {SDL_SCANCODE_F11, false, WindowAction::toggleFullscreen},
    {SDL_SCANCODE_F12, false, WindowAction::saveScreenshot},
    {SDL_SCANCODE_RETURN, true, WindowAction::toggleFullscreen},
    {SDL_SCANCODE_KP_ENTER, true, WindowAction::toggleFullscreen},
    {SDL_SCANCODE_P, false, WindowAction::togglePause},
    {SDL_SCANCODE_PAUSE, false, WindowAction::togglePause},
}};

// The window's own key that a key is (WINDOW_KEYS), with Alt held or not; none for a key of the
// game's.
WindowAction windowAction(SDL_Scancode key, bool altHeld);

// A name for a player of what a window key does ("the screenshot key").
const char* windowActionName(WindowAction action);

class KeyboardBytes {
public:
    // Each key its own set-1 code.
    KeyboardBytes();
    // Each key the code of codes (as KeyBindings::keys has them); 0 for a key the game never sees.
    void bind(const std::array<uint16_t, SDL_NUM_SCANCODES>& codes) { codes_ = codes; }

    // A key went down (repeat: the keyboard's auto-repeat) or up, with Alt held or not. The
    // window's own keys (WINDOW_KEYS) never reach the game, their releases and repeats neither;
    // a press of one returns its action.
    WindowAction key(SDL_Scancode key, bool pressed, bool repeat, bool altHeld);

    // A controller's key went down or up. A key held by several sources (the keyboard, the d-pad,
    // the stick) goes up for the game when the last of them lets go.
    void press(uint16_t code);
    void release(uint16_t code);

    // Every held key goes up, as when the window loses the focus.
    void releaseAll();

    // Moves up to bytes.size() pending bytes, oldest first, and returns how many.
    std::size_t take(std::span<uint8_t> bytes);
    std::size_t pending() const { return count_; }

private:
    void queueCode(uint16_t code, bool pressed);
    void queueByte(uint8_t byte);
    static std::size_t slot(uint16_t code);

    // Per set-1 key (make code, plus 128 for the 0xE0 keys): how many sources hold it.
    std::array<uint8_t, 256> holders_{};
    // Per keyboard key: the set-1 code it sends.
    std::array<uint16_t, SDL_NUM_SCANCODES> codes_{};
    // Per keyboard key: held and handed to the game; held and kept by the window.
    std::array<bool, SDL_NUM_SCANCODES> keyDown_{};
    std::array<bool, SDL_NUM_SCANCODES> windowKeyDown_{};

    // Bytes waiting for the machine; a full queue drops further keys, as a keyboard controller's
    // buffer does.
    std::array<uint8_t, 256> bytes_{};
    std::size_t count_ = 0;
};

}  // namespace bf
