#include "machine/system_keyboard.h"

#include <cctype>
#include <cstddef>
#include <string_view>

namespace bf {

namespace {

constexpr char NO_CHARACTER = '\xff';

// What the keys of make codes 0x00 to 0x39 type on a US layout, without and with shift.
constexpr std::string_view PLAIN_KEYS = "\xff\x1b"
                                        "1234567890-=\b\t"
                                        "qwertyuiop[]\r\xff"
                                        "asdfghjkl;'`\xff"
                                        "\\zxcvbnm,./\xff"
                                        "*\xff ";
constexpr std::string_view SHIFTED_KEYS = "\xff\x1b"
                                          "!@#$%^&*()_+\b\t"
                                          "QWERTYUIOP{}\r\xff"
                                          "ASDFGHJKL:\"~\xff"
                                          "|ZXCVBNM<>?\xff"
                                          "*\xff ";
static_assert(PLAIN_KEYS.size() == 0x3A && SHIFTED_KEYS.size() == 0x3A);

constexpr uint8_t LEFT_SHIFT = 0x2A;
constexpr uint8_t RIGHT_SHIFT = 0x36;
constexpr uint8_t CAPS_LOCK = 0x3A;

// The character a make code types; NO_CHARACTER for the shift, Ctrl, Alt and lock keys and
// unknown codes. Function keys, the cursor keys and the extended keys type '\0', as the system
// reports them with a character code of 0.
char typedCharacter(uint8_t code, bool extended, bool shifted, bool capsLock)
{
    if (extended) {
        if (code == 0x1C)
            return '\r';  // keypad Enter
        if (code == 0x35)
            return '/';  // keypad slash
        return code >= 0x47 && code <= 0x53 ? '\0' : NO_CHARACTER;
    }
    if (code < PLAIN_KEYS.size()) {
        const char plain = PLAIN_KEYS[code];
        const bool letter = std::isalpha(static_cast<unsigned char>(plain)) != 0;
        return shifted != (letter && capsLock) ? SHIFTED_KEYS[code] : plain;
    }
    if (code >= 0x3B && code <= 0x44)
        return '\0';  // F1 to F10
    if (code == 0x4A)
        return '-';
    if (code == 0x4E)
        return '+';
    if ((code >= 0x47 && code <= 0x53) || code == 0x57 || code == 0x58)
        return '\0';  // keypad cursor keys, F11, F12
    return NO_CHARACTER;
}

}  // namespace

bool keyTyping(char c, uint8_t& makeCode, bool& shifted)
{
    if (c == NO_CHARACTER)
        return false;
    for (const bool shift : {false, true}) {
        const std::size_t code = (shift ? SHIFTED_KEYS : PLAIN_KEYS).find(c);
        if (code != std::string_view::npos) {
            makeCode = static_cast<uint8_t>(code);
            shifted = shift;
            return true;
        }
    }
    return false;
}

void SystemKeyboard::byte(uint8_t byte)
{
    if (byte == 0xE0 || byte == 0xE1) {
        afterPrefix_ = true;
        return;
    }
    const bool extended = afterPrefix_;
    afterPrefix_ = false;
    const bool released = (byte & 0x80) != 0;
    const auto code = static_cast<uint8_t>(byte & 0x7F);

    // The shift keys behind a prefix are the keyboard's fake shifts around the grey keys; only
    // the real ones count.
    if (!extended && code == LEFT_SHIFT)
        leftShiftHeld_ = !released;
    if (!extended && code == RIGHT_SHIFT)
        rightShiftHeld_ = !released;
    if (released)
        return;
    if (!extended && code == CAPS_LOCK)
        capsLock_ = !capsLock_;

    const char character = typedCharacter(code, extended, leftShiftHeld_ || rightShiftHeld_, capsLock_);
    // A full buffer drops the key, as the system's does.
    if (character != NO_CHARACTER && typedCount_ < static_cast<int>(typed_.size()))
        typed_[static_cast<std::size_t>(typedCount_++)] = character;
}

bool SystemKeyboard::takeCharacter(char& character)
{
    if (typedCount_ == 0)
        return false;
    character = typed_[0];
    for (int i = 1; i < typedCount_; ++i)
        typed_[static_cast<std::size_t>(i - 1)] = typed_[static_cast<std::size_t>(i)];
    --typedCount_;
    return true;
}

}  // namespace bf
