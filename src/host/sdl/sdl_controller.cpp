/*
 * Turns game controller events into key presses and releases on a KeyboardBytes. Devices are
 * opened and dropped as SDL reports them, and each open one is a Pad that remembers which buttons
 * are down and which way its stick points. Those memories make sure that only changes reach the
 * keyboard: a button goes through setButton, the left stick through moveStick. The pause button is
 * the exception, as its press goes back to the caller as a WindowAction.
 */
#include "host/sdl/sdl_controller.h"

#include "host/sdl/sdl_key_map.h"

#include <SDL.h>

#include <algorithm>

namespace bf {

namespace {

// Pressing takes a further push than holding, so a stick trembling around one threshold does not
// press and release its key over and over.
constexpr int16_t STICK_PRESS = 16384;
constexpr int16_t STICK_RELEASE = 8192;

// The arrow keys the stick's two axes stand for: negative then positive direction.
uint16_t stickKey(int axis, int direction)
{
    if (axis == 0)
        return setOneCode(direction < 0 ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT);
    return setOneCode(direction < 0 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN);
}

}  // namespace

uint16_t controllerButtonKey(SDL_GameControllerButton button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return setOneCode(SDL_SCANCODE_UP);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return setOneCode(SDL_SCANCODE_DOWN);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return setOneCode(SDL_SCANCODE_LEFT);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return setOneCode(SDL_SCANCODE_RIGHT);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return setOneCode(SDL_SCANCODE_LALT);
    case SDL_CONTROLLER_BUTTON_A: return setOneCode(SDL_SCANCODE_LCTRL);
    case SDL_CONTROLLER_BUTTON_X: return setOneCode(SDL_SCANCODE_J);
    case SDL_CONTROLLER_BUTTON_BACK: return setOneCode(SDL_SCANCODE_ESCAPE);
    case SDL_CONTROLLER_BUTTON_Y: return setOneCode(SDL_SCANCODE_1);
    case SDL_CONTROLLER_BUTTON_B: return setOneCode(SDL_SCANCODE_2);
    default: return 0;
    }
}

// From 0, a value of 17000 gives 1; falling to 10000 keeps 1, as it lies between the thresholds;
// 8000 gives 0. A fast swing to -17000 goes from 1 to -1 without passing 0.
int stickDirection(int previous, int16_t value)
{
    if (value <= -STICK_PRESS)
        return -1;
    if (value >= STICK_PRESS)
        return 1;
    if (value > -STICK_RELEASE && value < STICK_RELEASE)
        return 0;
    return previous;
}

Controllers::~Controllers() { close(); }

bool Controllers::open()
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    started_ = true;
    // The devices there at the start arrive as "added" events too, on the first pass of events.
    return true;
}

void Controllers::close()
{
    // No keys are released here, unlike in remove. The controllers are closed before the subsystem
    // they belong to quits, and a second call finds nothing left to do.
    for (Pad& pad : pads_)
        SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        started_ = false;
    }
}

WindowAction Controllers::event(const SDL_Event& event, KeyboardBytes& keys)
{
    // Handled before the switch, so the press is never marked as held and its later release does
    // nothing in setButton.
    if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button == PAUSE_BUTTON && has(event.cbutton.which))
        return WindowAction::togglePause;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: add(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: remove(event.cdevice.which, keys); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (Pad* pad = find(event.cbutton.which))
            setButton(*pad, static_cast<SDL_GameControllerButton>(event.cbutton.button),
                event.type == SDL_CONTROLLERBUTTONDOWN, keys);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (Pad* pad = find(event.caxis.which)) {
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                moveStick(*pad, 0, event.caxis.value, keys);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                moveStick(*pad, 1, event.caxis.value, keys);
        }
        break;
    default: break;
    }
    return WindowAction::none;
}

bool Controllers::has(SDL_JoystickID id) const
{
    return std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
}

// Sends no releases, so the caller has to see to the keys itself. A button let go afterwards
// changes nothing, while a stick still pushed over presses its key again at its next motion event.
void Controllers::forgetHeld()
{
    for (Pad& pad : pads_) {
        pad.buttons.fill(false);
        pad.stick.fill(0);
    }
}

void Controllers::add(int deviceIndex)
{
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr)
        return;
    // The added event carries a device index, but the button, axis and removal events carry the
    // instance id, so that is what a pad is known by.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (find(id) != nullptr) {
        // Already open: SDL hands out one more reference.
        SDL_GameControllerClose(controller);
        return;
    }
    Pad pad;
    pad.controller = controller;
    pad.id = id;
    pads_.push_back(pad);
}

void Controllers::remove(SDL_JoystickID id, KeyboardBytes& keys)
{
    const auto pad = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    if (pad == pads_.end())
        return;
    // Whatever it held goes up, so that no key sticks when a cable comes out.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
        setButton(*pad, static_cast<SDL_GameControllerButton>(button), false, keys);
    // A value of 0 lies within the release threshold, so each axis lets go of its arrow key, if it
    // holds one.
    moveStick(*pad, 0, 0, keys);
    moveStick(*pad, 1, 0, keys);
    SDL_GameControllerClose(pad->controller);
    pads_.erase(pad);
}

Controllers::Pad* Controllers::find(SDL_JoystickID id)
{
    const auto pad = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    return pad == pads_.end() ? nullptr : &*pad;
}

void Controllers::setButton(Pad& pad, SDL_GameControllerButton button, bool down, KeyboardBytes& keys)
{
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX)
        return;
    bool& held = pad.buttons[static_cast<std::size_t>(button)];
    const uint16_t code = buttonKeys_[static_cast<std::size_t>(button)];
    // Repeats and buttons without a key stop here. The release looks its code up afresh, so a
    // button's entry must not change while it is held.
    if (held == down || code == 0)
        return;
    held = down;
    if (down)
        keys.press(code);
    else
        keys.release(code);
}

void Controllers::moveStick(Pad& pad, int axis, int16_t value, KeyboardBytes& keys)
{
    int& direction = pad.stick[static_cast<std::size_t>(axis)];
    const int next = stickDirection(direction, value);
    if (next == direction)
        return;
    // The old direction goes up before the new one goes down: a swing from left to right releases
    // left, then presses right, so this axis never holds both.
    if (direction != 0)
        keys.release(stickKey(axis, direction));
    if (next != 0)
        keys.press(stickKey(axis, next));
    direction = next;
}

}  // namespace bf
