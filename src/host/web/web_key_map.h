// The PC keyboard's scan code set 1, by the position of a key as the browser reports it: the DOM
// KeyboardEvent.code ("KeyJ", "ArrowUp", "ControlLeft"), which names the key's place on the
// keyboard whatever the layout.
#pragma once

#include <cstdint>
#include <string_view>

namespace bf {

// Marks the keys the PC sends with an 0xE0 prefix.
inline constexpr uint16_t WEB_EXTENDED_KEY = 0xE000;

// The set-1 make code of the key whose KeyboardEvent.code is `code`, WEB_EXTENDED_KEY added for
// the keys the PC sends with an 0xE0 prefix; 0 for a key the PC keyboard does not have.
uint16_t setOneCodeOfDomCode(std::string_view code);

}  // namespace bf
