// brimfrost-icon FILE.png SIZE: writes the game's icon at SIZE x SIZE, each pixel the texel it
// falls on (whole blocks at the multiples of its size), for the desktop's menus. Run by the build.
#include "icon.h"

#include "host/files/output_file.h"
#include "host/sdl/sdl_screenshot.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// From the desktop's smallest menu icon to four times the largest it asks for.
constexpr int LEAST_SIZE = 16;
constexpr int MOST_SIZE = 1024;

}  // namespace

int main(int argc, char** argv)
{
    int size = 0;
    if (argc == 3)
        size = std::atoi(argv[2]);
    if (size < LEAST_SIZE || size > MOST_SIZE) {
        std::cerr << "usage: brimfrost-icon FILE.png SIZE (" << LEAST_SIZE << " to " << MOST_SIZE << ")\n";
        return 2;
    }
    const std::vector<uint8_t> icon = bf::iconPicture();
    std::vector<uint8_t> picture(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const auto texel = [size](int at) { return static_cast<std::size_t>(at * bf::ICON_SIZE / size); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
                icon[texel(y) * bf::ICON_SIZE + texel(x)];

    std::vector<uint8_t> png;
    std::string error;
    if (!bf::picturePng(size, size, picture, png, error)) {
        std::cerr << "brimfrost-icon: " << argv[1] << ": " << error << '\n';
        return 1;
    }
    if (!bf::writeOutputFile(argv[1], png, error)) {
        std::cerr << "brimfrost-icon: " << error << '\n';
        return 1;
    }
    return 0;
}
