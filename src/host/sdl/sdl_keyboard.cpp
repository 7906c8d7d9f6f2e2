/*
 * Turns key presses and releases into a queue of set 1 bytes, keeping the window's own keys out of
 * it. A press is first offered to the window's key table; if not claimed, its code gains a holder,
 * and only the first holder and the last release queue bytes. The queue is emptied from the front
 * by take().
 */
#include "host/sdl/sdl_keyboard.h"

#include "host/sdl/sdl_key_map.h"

#include <algorithm>

namespace bf {

WindowAction windowAction(SDL_Scancode key, bool altHeld)
{
    // The first match wins. An entry without Alt matches whether or not Alt is held.
    for (const WindowKey& windowKey : WINDOW_KEYS)
        if (windowKey.key == key && (altHeld || !windowKey.withAlt))
            return windowKey.action;
    return WindowAction::none;
}

const char* windowActionName(WindowAction action)
{
    switch (action) {
    case WindowAction::toggleFullscreen: return "the fullscreen key";
    case WindowAction::saveScreenshot: return "the screenshot key";
    case WindowAction::volumeDown: return "the volume down key";
    case WindowAction::volumeUp: return "the volume up key";
    case WindowAction::togglePause: return "the pause key";
    case WindowAction::none: break;
    }
    return "no key of the window's";
}

KeyboardBytes::KeyboardBytes()
{
    for (std::size_t key = 0; key < codes_.size(); ++key)
        codes_[key] = setOneCode(static_cast<SDL_Scancode>(key));
}

WindowAction KeyboardBytes::key(SDL_Scancode key, bool pressed, bool repeat, bool altHeld)
{
    if (key < 0 || key >= SDL_NUM_SCANCODES)
        return WindowAction::none;
    const auto index = static_cast<std::size_t>(key);
    if (!pressed) {
        // The release follows the path its press took, whatever Alt does now: let go of Alt before
        // Enter after Alt+Enter, and the game still gets no release for a press it never saw.
        if (windowKeyDown_[index]) {
            windowKeyDown_[index] = false;
        } else if (keyDown_[index]) {
            keyDown_[index] = false;
            release(codes_[index]);
        }
        return WindowAction::none;
    }
    if (windowKeyDown_[index])
        return WindowAction::none;
    if (keyDown_[index]) {
        // The PC's typematic sends the make code again while a key is held.
        if (repeat)
            queueCode(codes_[index], true);
        return WindowAction::none;
    }
    const WindowAction action = windowAction(key, altHeld);
    if (action != WindowAction::none) {
        windowKeyDown_[index] = true;
        // A repeat can arrive here as a first press when releaseAll() has cleared the flags under
        // a held key. It is claimed again but not acted on, so holding P does not pause and resume
        // in turn.
        return repeat ? WindowAction::none : action;
    }
    const uint16_t code = codes_[index];
    if (code == 0)
        return WindowAction::none;
    keyDown_[index] = true;
    press(code);
    return WindowAction::none;
}

void KeyboardBytes::press(uint16_t code)
{
    uint8_t& holders = holders_[slot(code)];
    if (holders == 0)
        queueCode(code, true);
    // Stops at 255, since wrapping to 0 would make the next press look like the first.
    if (holders < UINT8_MAX)
        ++holders;
}

void KeyboardBytes::release(uint16_t code)
{
    uint8_t& holders = holders_[slot(code)];
    if (holders == 0)
        return;
    if (--holders == 0)
        queueCode(code, false);
}

void KeyboardBytes::releaseAll()
{
    for (std::size_t index = 0; index < holders_.size(); ++index) {
        if (holders_[index] == 0)
            continue;
        holders_[index] = 0;
        // Undoes slot(): index 200 is 128 + 0x48, so 0xE048, the up arrow.
        const auto code = static_cast<uint16_t>((index >= 128 ? EXTENDED_KEY : 0) | (index & 0x7F));
        queueCode(code, false);
    }
    // With the flags cleared, the real release that comes later queues nothing.
    keyDown_.fill(false);
    windowKeyDown_.fill(false);
}

std::size_t KeyboardBytes::take(std::span<uint8_t> bytes)
{
    const std::size_t taken = std::min(count_, bytes.size());
    std::copy_n(bytes_.begin(), taken, bytes.begin());
    // Bytes that did not fit move to the front and come first next time.
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(taken), bytes_.begin() + static_cast<std::ptrdiff_t>(count_),
        bytes_.begin());
    count_ -= taken;
    return taken;
}

void KeyboardBytes::queueCode(uint16_t code, bool pressed)
{
    if (code == 0)
        return;
    if ((code & EXTENDED_KEY) != 0)
        queueByte(0xE0);
    // The right arrow, 0xE04D, goes out as E0 4D when pressed and E0 CD when released.
    const auto makeCode = static_cast<uint8_t>(code & 0x7F);
    queueByte(pressed ? makeCode : static_cast<uint8_t>(makeCode | 0x80));
}

void KeyboardBytes::queueByte(uint8_t byte)
{
    if (count_ < bytes_.size())
        bytes_[count_++] = byte;
}

std::size_t KeyboardBytes::slot(uint16_t code) { return ((code & EXTENDED_KEY) != 0 ? 128u : 0u) | (code & 0x7Fu); }

}  // namespace bf
