// The PC keyboard's scan code set 1, by the position of a key as SDL reports it.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace bf {

// Marks the keys the PC sends with an 0xE0 prefix.
inline constexpr uint16_t EXTENDED_KEY = 0xE000;

// The set-1 make code of a key by its position on the keyboard, EXTENDED_KEY added for the keys
// the PC sends with an 0xE0 prefix; 0 for a key the PC keyboard does not have.
uint16_t setOneCode(SDL_Scancode key);

}  // namespace bf
