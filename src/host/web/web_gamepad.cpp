#include "host/web/web_gamepad.h"

#include "core/game_keys.h"
#include "host/web/web_key_map.h"

namespace bf {

namespace {

constexpr double STICK_PRESS = 0.5;
constexpr double STICK_RELEASE = 0.25;

constexpr uint16_t arrow(int key) { return static_cast<uint16_t>(WEB_EXTENDED_KEY | key); }

}  // namespace

uint16_t gamepadButtonKey(int button)
{
    switch (button) {
    case 0: return KEY_CTRL;  // south: A on an Xbox pad, cross on a PlayStation one
    case 1: return KEY_TWO;   // east: B, circle
    case 2: return KEY_J;     // west: X, square
    case 3: return KEY_ONE;   // north: Y, triangle
    case 4: return KEY_ALT;   // left shoulder
    case 8: return KEY_ESC;   // back, select
    case 12: return arrow(KEY_UP);
    case 13: return arrow(KEY_DOWN);
    case 14: return arrow(KEY_LEFT);
    case 15: return arrow(KEY_RIGHT);
    default: return 0;
    }
}

int gamepadStickDirection(int previous, double value)
{
    if (value <= -STICK_PRESS)
        return -1;
    if (value >= STICK_PRESS)
        return 1;
    if (value > -STICK_RELEASE && value < STICK_RELEASE)
        return 0;
    return previous;
}

uint16_t gamepadStickKey(int axis, int direction)
{
    if (axis == 0)
        return arrow(direction < 0 ? KEY_LEFT : KEY_RIGHT);
    return arrow(direction < 0 ? KEY_UP : KEY_DOWN);
}

}  // namespace bf
