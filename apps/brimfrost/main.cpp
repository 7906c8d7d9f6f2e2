// The desktop program: the game in an SDL2 window.
#include "core/game_state.h"
#include "core/numbers.h"
#include "game/frame_loop.h"
#include "host/sdl_host.h"
#include "machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The whole game, frame after frame, until it ends.
class EveryFrame : public bf::FrameObserver {
public:
    bool beforeFrame(int) override { return true; }
    void afterFrame(int) override { }
};

}  // namespace

int main()
{
    std::string whyNot;
    std::unique_ptr<bf::SdlHost> host = bf::SdlHost::create(whyNot);
    if (!host) {
        std::replace(whyNot.begin(), whyNot.end(), '\n', ' ');
        std::fprintf(stderr,
            "brimfrost: there is no display to open a window on (SDL: %s); brimfrost-run "
            "plays the game headless, see the README\n",
            whyNot.c_str());
        return 1;
    }

    bf::Machine machine(*host);
    auto state = std::make_unique<bf::GameState>();
    EveryFrame observer;
    try {
        bf::runGame(*state, machine, observer);
    } catch (const bf::RunError& error) {
        std::fprintf(stderr, "brimfrost: %s\n", error.what());
        return 1;
    }
    return 0;
}
