// Game controllers through the browser's Gamepad API, in its "standard" layout, as the same keys
// as the desktop's: the d-pad or the left stick are the arrows, the left shoulder Alt (strafe),
// south Ctrl (fire), west J, back Esc, north 1 and east 2; start pauses and goes on.
#pragma once

#include <cstdint>

namespace bf {

// The standard layout's start button, which is the page's (pause) rather than a key of the game.
inline constexpr int GAMEPAD_START = 9;

// The set-1 code (WEB_EXTENDED_KEY added for the arrows) that button `button` of the standard
// layout presses; 0 for a button that is none of the game's.
uint16_t gamepadButtonKey(int button);

// Where a stick's axis points now, -1, 0 or 1, from its value (-1 to 1) and where it pointed
// before: it presses past half way and lets go inside a quarter, so that a stick resting near
// the edge does not flicker.
int gamepadStickDirection(int previous, double value);

// The arrow that axis `axis` (0 across, 1 up and down) of the left stick presses pointing
// `direction` (-1 or 1).
uint16_t gamepadStickKey(int axis, int direction);

}  // namespace bf
