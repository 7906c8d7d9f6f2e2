/*
 * Compares setOneCode() with a table pairing SDL key positions with PC scan codes, then with
 * positions that must give 0. An SDL scancode names a place on the keyboard, not the letter
 * printed there, so the results do not depend on the user's layout. The tests call the function
 * directly and share only constant data, so their order does not matter.
 */
#include "host/sdl/sdl_key_map.h"

#include "core/game_keys.h"

#include <SDL_keyboard.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace bf {
namespace {

struct SdlKey {
    SDL_Scancode key;
    // EXTENDED_KEY is or-ed in to tell apart keys with the same base code: keypad 8 expects
    // KEY_UP, the arrow E | KEY_UP.
    uint16_t setOne;
};

constexpr uint16_t E = EXTENDED_KEY;

// Every key the game reads, in both places where the PC keyboard has it, the title's keys, and
// one key of each row and block of the keyboard.
constexpr SdlKey KEYS[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESC},
    {SDL_SCANCODE_1, KEY_ONE},
    {SDL_SCANCODE_2, KEY_TWO},
    {SDL_SCANCODE_LCTRL, KEY_CTRL},
    {SDL_SCANCODE_RCTRL, E | KEY_CTRL},
    {SDL_SCANCODE_J, KEY_J},
    {SDL_SCANCODE_LALT, KEY_ALT},
    {SDL_SCANCODE_RALT, E | KEY_ALT},
    {SDL_SCANCODE_UP, E | KEY_UP},
    {SDL_SCANCODE_LEFT, E | KEY_LEFT},
    {SDL_SCANCODE_RIGHT, E | KEY_RIGHT},
    {SDL_SCANCODE_DOWN, E | KEY_DOWN},
    {SDL_SCANCODE_KP_8, KEY_UP},
    {SDL_SCANCODE_KP_4, KEY_LEFT},
    {SDL_SCANCODE_KP_6, KEY_RIGHT},
    {SDL_SCANCODE_KP_2, KEY_DOWN},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_KP_ENTER, E | 0x1C},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_KP_DIVIDE, E | 0x35},
    {SDL_SCANCODE_HOME, E | 0x47},
    {SDL_SCANCODE_PAGEDOWN, E | 0x51},
    {SDL_SCANCODE_DELETE, E | 0x53},
    {SDL_SCANCODE_LGUI, E | 0x5B},
    {SDL_SCANCODE_APPLICATION, E | 0x5D},
};

TEST(SdlKeyMapTest, KeyPositionsGiveTheKeysSetOneCode)
{
    // Two positions may share a code, as BACKSLASH and NONUSHASH both give 0x2B, so the map cannot
    // be inverted to one key per code.
    for (const SdlKey& key : KEYS)
        EXPECT_EQ(setOneCode(key.key), key.setOne) << SDL_GetScancodeName(key.key);
}

// Keys the PC keyboard lacks reach the game as nothing at all.
TEST(SdlKeyMapTest, KeysThePcLacksGiveNoCode)
{
    // 0 means no key. The list includes SDL's lowest scancode, 0, and some above 255, which a byte
    // could not hold.
    for (SDL_Scancode key : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_F24, SDL_SCANCODE_VOLUMEUP,
             SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOPLAY, SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_MODE})
        EXPECT_EQ(setOneCode(key), 0) << SDL_GetScancodeName(key);
}

}  // namespace
}  // namespace bf
