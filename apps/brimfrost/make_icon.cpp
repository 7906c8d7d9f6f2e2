// brimfrost-icon FILE.png SIZE: writes the game's icon, enlarged to SIZE x SIZE by whole
// multiples, for the desktop's menus. Run by the build.
#include "icon.h"

#include "host/files/output_file.h"
#include "host/sdl/sdl_screenshot.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int size = 0;
    if (argc == 3)
        size = std::atoi(argv[2]);
    if (size < bf::ICON_SIZE || size % bf::ICON_SIZE != 0) {
        std::cerr << "usage: brimfrost-icon FILE.png SIZE (a multiple of " << bf::ICON_SIZE << ")\n";
        return 2;
    }
    const std::vector<uint8_t> icon = bf::iconPicture();
    const int factor = size / bf::ICON_SIZE;
    std::vector<uint8_t> picture(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
                icon[static_cast<std::size_t>(y / factor) * bf::ICON_SIZE + static_cast<std::size_t>(x / factor)];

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
