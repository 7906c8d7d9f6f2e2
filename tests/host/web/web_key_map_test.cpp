#include "host/web/web_key_map.h"

#include "core/game_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace bf {
namespace {

struct DomKey {
    std::string_view code;
    uint16_t setOne;
};

constexpr uint16_t E = WEB_EXTENDED_KEY;

// Every key the game reads, in both places where the PC keyboard has it, the title's keys, and
// one key of each row and block of the keyboard.
constexpr DomKey KEYS[] = {
    {"Escape", KEY_ESC},
    {"Digit1", KEY_ONE},
    {"Digit2", KEY_TWO},
    {"ControlLeft", KEY_CTRL},
    {"ControlRight", E | KEY_CTRL},
    {"KeyJ", KEY_J},
    {"AltLeft", KEY_ALT},
    {"AltRight", E | KEY_ALT},
    {"ArrowUp", E | KEY_UP},
    {"ArrowLeft", E | KEY_LEFT},
    {"ArrowRight", E | KEY_RIGHT},
    {"ArrowDown", E | KEY_DOWN},
    {"Numpad8", KEY_UP},
    {"Numpad4", KEY_LEFT},
    {"Numpad6", KEY_RIGHT},
    {"Numpad2", KEY_DOWN},
    {"Space", 0x39},
    {"Enter", 0x1C},
    {"NumpadEnter", E | 0x1C},
    {"Digit0", 0x0B},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"KeyQ", 0x10},
    {"KeyP", 0x19},
    {"KeyA", 0x1E},
    {"Quote", 0x28},
    {"Backquote", 0x29},
    {"ShiftLeft", 0x2A},
    {"KeyZ", 0x2C},
    {"Slash", 0x35},
    {"ShiftRight", 0x36},
    {"NumpadMultiply", 0x37},
    {"CapsLock", 0x3A},
    {"F1", 0x3B},
    {"F10", 0x44},
    {"F11", 0x57},
    {"F12", 0x58},
    {"NumLock", 0x45},
    {"NumpadDecimal", 0x53},
    {"IntlBackslash", 0x56},
    {"NumpadDivide", E | 0x35},
    {"Home", E | 0x47},
    {"PageDown", E | 0x51},
    {"Delete", E | 0x53},
    {"MetaLeft", E | 0x5B},
    {"OSLeft", E | 0x5B},
    {"ContextMenu", E | 0x5D},
};

TEST(WebKeyMapTest, DomCodesGiveTheKeysSetOneCode)
{
    for (const DomKey& key : KEYS)
        EXPECT_EQ(setOneCodeOfDomCode(key.code), key.setOne) << key.code;
}

// Keys the PC keyboard lacks, names in another case, and the layout's characters (event.key
// rather than event.code) reach the game as nothing at all.
TEST(WebKeyMapTest, OtherNamesGiveNoCode)
{
    for (std::string_view code :
        {"", "Unidentified", "Fn", "F13", "AudioVolumeUp", "arrowup", "KEYJ", "j", "Control", "Alt", "ArrowUp ", "Key"})
        EXPECT_EQ(setOneCodeOfDomCode(code), 0) << '"' << code << '"';
}

}  // namespace
}  // namespace bf
