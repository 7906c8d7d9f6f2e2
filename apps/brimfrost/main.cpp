// The desktop program: the game in an SDL2 window.
#include "game/frame_loop.h"
#include "game/game_state.h"
#include "game/numbers.h"
#include "platform/sdl_platform.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

int main()
{
    std::string whyNot;
    std::unique_ptr<bf::SdlPlatform> platform = bf::SdlPlatform::create(whyNot);
    if (!platform) {
        std::replace(whyNot.begin(), whyNot.end(), '\n', ' ');
        std::fprintf(stderr,
                     "brimfrost: there is no display to open a window on (SDL: %s); brimfrost-run "
                     "plays the game headless, see the README\n",
                     whyNot.c_str());
        return 1;
    }

    auto state = std::make_unique<bf::GameState>();
    try {
        bf::runGame(*state, *platform);
    } catch (const bf::RunError& error) {
        std::fprintf(stderr, "brimfrost: %s\n", error.what());
        return 1;
    }
    return 0;
}
