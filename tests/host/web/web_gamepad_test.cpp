/*
 * Checks how a browser gamepad's buttons and left stick become the game's key codes. A stick value
 * passes through two steps: gamepadStickDirection() turns it into -1, 0 or 1, and
 * gamepadStickKey() turns an axis and that direction into an arrow key.
 */
#include "host/web/web_gamepad.h"

#include "core/game_keys.h"
#include "host/web/web_key_map.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace bf {
namespace {

constexpr uint16_t E = WEB_EXTENDED_KEY;

// Every button of the standard layout: the desktop's mapping, and nothing for the others (start
// is the page's pause).
TEST(WebGamepad, ButtonsPressTheDesktopsKeys)
{
    // The index is the button number: 12 to 15 are the d-pad, and the final entry, 17, lies past
    // the standard layout's last button.
    const uint16_t expected[] = {KEY_CTRL, KEY_TWO, KEY_J, KEY_ONE, KEY_ALT, 0, 0, 0, KEY_ESC, 0, 0, 0, E | KEY_UP,
        E | KEY_DOWN, E | KEY_LEFT, E | KEY_RIGHT, 0, 0};
    for (int button = 0; button < static_cast<int>(std::size(expected)); ++button)
        EXPECT_EQ(gamepadButtonKey(button), expected[button]) << "button " << button;
    EXPECT_EQ(gamepadButtonKey(GAMEPAD_START), 0);
    EXPECT_EQ(gamepadButtonKey(-1), 0);
}

struct StickCase {
    std::string name;
    // The caller passes the last direction back in, because values between a quarter and a half
    // keep it: 0.3 after 1 stays 1, while 0.45 after 0 stays 0.
    int previous;
    double value;
    int direction;
};

class WebGamepadStick : public ::testing::TestWithParam<StickCase> { };

TEST_P(WebGamepadStick, Direction)
{
    const StickCase& c = GetParam();
    EXPECT_EQ(gamepadStickDirection(c.previous, c.value), c.direction);
}

INSTANTIATE_TEST_SUITE_P(Values, WebGamepadStick,
    ::testing::Values(StickCase{"RestStaysAtRest", 0, 0.0, 0}, StickCase{"PastHalfPresses", 0, 0.5, 1},
        StickCase{"PastHalfBackwardPresses", 0, -0.7, -1}, StickCase{"UnderHalfDoesNotPress", 0, 0.45, 0},
        StickCase{"BetweenKeepsPressed", 1, 0.3, 1}, StickCase{"BetweenKeepsBackward", -1, -0.3, -1},
        StickCase{"InsideAQuarterLetsGo", 1, 0.2, 0}, StickCase{"FlungOverPressesOtherWay", 1, -1.0, -1}),
    test::CaseName{});

TEST(WebGamepad, LeftStickIsTheArrows)
{
    // Axis 0 is horizontal and axis 1 vertical, with negative values to the left and up.
    EXPECT_EQ(gamepadStickKey(0, -1), E | KEY_LEFT);
    EXPECT_EQ(gamepadStickKey(0, 1), E | KEY_RIGHT);
    EXPECT_EQ(gamepadStickKey(1, -1), E | KEY_UP);
    EXPECT_EQ(gamepadStickKey(1, 1), E | KEY_DOWN);
}

}  // namespace
}  // namespace bf
