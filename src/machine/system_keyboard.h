// The system's own keyboard routine: what interrupt 9 runs while the game's handler is not
// installed. It turns scan-code bytes into typed characters for the key waits, keeping the shift
// and Caps Lock states, and buffers a few characters as the system does.
#pragma once

#include <array>
#include <cstdint>

namespace bf {

// The make code of the main-block key that types character c on the system's keyboard layout,
// and whether Shift must be held for it; false when no key types it.
bool keyTyping(char c, uint8_t& makeCode, bool& shifted);

class SystemKeyboard {
public:
    // One byte from the keyboard controller.
    void byte(uint8_t byte);
    // Takes the oldest character typed and not yet taken; false if there is none.
    bool takeCharacter(char& character);

private:
    std::array<char, 16> typed_{};
    int typedCount_ = 0;
    bool leftShiftHeld_ = false;
    bool rightShiftHeld_ = false;
    bool capsLock_ = false;
    bool afterPrefix_ = false;  // the last byte was 0xE0 or 0xE1
};

}  // namespace bf
