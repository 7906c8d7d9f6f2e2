#include "icon.h"

#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"

#include <memory>

namespace bf {

namespace {

// The texture with the map of the house and its name over it.
constexpr int MAP_WALL_TEXTURE = 4;

// Start-up, and not a frame after it: the textures stand as generated, with no marks on the map.
class NoFrames : public FrameObserver {
public:
    bool beforeFrame(int) override { return false; }
    void afterFrame(int) override { }
};

}  // namespace

std::vector<uint8_t> iconPicture()
{
    HeadlessHost host;
    Machine machine(host);
    auto state = std::make_unique<GameState>();
    NoFrames noFrames;
    runGame(*state, machine, noFrames);
    std::vector<uint8_t> picture(std::size_t{ICON_SIZE} * ICON_SIZE);
    // A texture's first index runs across the wall, the second down it; a texel is a colour
    // index.
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE; ++x)
            picture[static_cast<std::size_t>(y) * ICON_SIZE + static_cast<std::size_t>(x)] =
                static_cast<uint8_t>(state->TextureBank(MAP_WALL_TEXTURE, x, y) & 0xFF);
    return picture;
}

}  // namespace bf
