#include "host/sdl/sdl_controller.h"

#include "host/sdl/sdl_key_map.h"

#include <gtest/gtest.h>

namespace bf {
namespace {

struct ButtonKey {
    SDL_GameControllerButton button;
    SDL_Scancode key;  // the keyboard key the button stands for
};

TEST(SdlControllerTest, ButtonsStandForTheGamesKeys)
{
    const ButtonKey cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_SCANCODE_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_SCANCODE_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_SCANCODE_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_SCANCODE_RIGHT},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_SCANCODE_LALT},
        {SDL_CONTROLLER_BUTTON_A, SDL_SCANCODE_LCTRL},
        {SDL_CONTROLLER_BUTTON_X, SDL_SCANCODE_J},
        {SDL_CONTROLLER_BUTTON_BACK, SDL_SCANCODE_ESCAPE},
        {SDL_CONTROLLER_BUTTON_Y, SDL_SCANCODE_1},
        {SDL_CONTROLLER_BUTTON_B, SDL_SCANCODE_2},
    };
    for (const ButtonKey& c : cases)
        EXPECT_EQ(controllerButtonKey(c.button), setOneCode(c.key)) << SDL_GameControllerGetStringForButton(c.button);
    // Start is the window's: it pauses.
    for (SDL_GameControllerButton none : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_GUIDE,
             SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_INVALID})
        EXPECT_EQ(controllerButtonKey(none), 0) << none;
}

struct StickCase {
    int previous;
    int16_t value;
    int direction;
};

// Past half its travel the stick presses, inside a quarter it lets go, and in between it keeps
// what it had, so that a stick held near the edge does not chatter.
TEST(SdlControllerTest, TheStickPressesPastHalfwayAndLetsGoNearTheMiddle)
{
    const StickCase cases[] = {
        {0, 0, 0},
        {0, 16383, 0},
        {0, 16384, 1},
        {0, 32767, 1},
        {0, -16384, -1},
        {0, -32768, -1},
        {1, 12000, 1},
        {1, 8192, 1},
        {1, 8191, 0},
        {-1, -8192, -1},
        {-1, -8191, 0},
        {1, -16384, -1},
        {-1, 20000, 1},
        {0, 12000, 0},
    };
    for (const StickCase& c : cases)
        EXPECT_EQ(stickDirection(c.previous, c.value), c.direction) << c.previous << " at " << c.value;
}

}  // namespace
}  // namespace bf
