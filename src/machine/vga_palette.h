// The VGA default 256-colour palette, as the DAC holds it after a mode set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bf {

struct Rgb {
    uint8_t r, g, b;
};

// The 6-bit DAC values of colour index i.
const std::array<std::array<uint8_t, 3>, 256>& vgaDacPalette();

// Colour index i scaled to 8 bits a channel (v * 255 / 63).
Rgb vgaColour(int index);

// The 256 colours at 8 bits, three bytes each (red, green, blue), as a picture file's colour map
// takes them.
std::array<uint8_t, std::size_t{256} * 3> vgaColourBytes();

}  // namespace bf
