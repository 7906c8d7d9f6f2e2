// Game controllers as the keyboard: through SDL's game-controller mapping, the d-pad or the left
// stick as the arrows, the left shoulder as Alt, the south button as Ctrl, the west button as J,
// back as Esc, north and east as 1 and 2; start pauses, as the window's P does. Controllers
// plugged in while playing are taken up.
#pragma once

#include "host/sdl/sdl_bindings.h"
#include "host/sdl/sdl_keyboard.h"

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bf {

// The button that is the window's, not the game's: it pauses and resumes, as P does.
inline constexpr SDL_GameControllerButton PAUSE_BUTTON = SDL_CONTROLLER_BUTTON_START;

// The set-1 key (as setOneCode gives it) a controller button stands for; 0 for none.
uint16_t controllerButtonKey(SDL_GameControllerButton button);

// Where the left stick points along one axis, with some play, so that a stick resting near a
// threshold does not chatter: it goes to -1 or 1 past half its travel and back to 0 inside a
// quarter of it.
int stickDirection(int previous, int16_t value);

class Controllers {
public:
    Controllers() = default;
    ~Controllers();
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;

    // Opens the controllers there are; false when the controller subsystem cannot start.
    bool open();
    // Each button the code of codes (as KeyBindings::buttons has them); 0 for none.
    void bind(const std::array<uint16_t, SDL_CONTROLLER_BUTTON_MAX>& codes) { buttonKeys_ = codes; }
    // Takes in one event of the controller kinds; the keys it moves go to keys. Returns the
    // window's action for a button that is the window's (start).
    WindowAction event(const SDL_Event& event, KeyboardBytes& keys);
    // Whether the controller of this joystick id is one taken up.
    bool has(SDL_JoystickID id) const;
    // Forgets what every controller holds (the keyboard has released it all already).
    void forgetHeld();
    void close();

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
        std::array<int, 2> stick{};  // x, y: -1, 0 or 1
    };

    void add(int deviceIndex);
    void remove(SDL_JoystickID id, KeyboardBytes& keys);
    Pad* find(SDL_JoystickID id);
    void setButton(Pad& pad, SDL_GameControllerButton button, bool down, KeyboardBytes& keys);
    static void moveStick(Pad& pad, int axis, int16_t value, KeyboardBytes& keys);

    bool started_ = false;
    std::vector<Pad> pads_;
    std::array<uint16_t, SDL_CONTROLLER_BUTTON_MAX> buttonKeys_ = plainBindings().buttons;
};

}  // namespace bf
