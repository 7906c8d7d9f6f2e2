// A game controller of SDL's own making, for the tests of the desktop's controllers: every button
// and axis of SDL's game-controller layout, pressed and moved by the test.
#pragma once

#include <SDL.h>

namespace bf::test {

// Plugs one in; its device index, or below 0 with SDL_GetError saying why.
inline int attachVirtualController()
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace bf::test
