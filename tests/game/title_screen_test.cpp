#include "game/title_screen.h"

#include "core/game_state.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bf {
namespace {

std::string trimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(TitleScreen, ShowsTitleStoryAndInstructions)
{
    auto state = std::make_unique<GameState>();
    test::HeadlessMachine machine;
    showTitle(*state, machine);
    const Console& console = machine.console();

    const std::string first = console.rowText(1);
    EXPECT_EQ(first.substr(0, 14), "Brimfrost     ");
    EXPECT_EQ(first.substr(14, 28), "By Dr. Tamsorn              ");
    EXPECT_EQ(trimmed(first.substr(42)), "Corvath Edition 4.5");

    const std::vector<std::string> story = {
        "",
        "In the year 3001 AD:",
        "You, President Tuv Borvik of the United Snows of Antarctica,",
        "are trapped in the Wight House with a bunch of guys trying to kill you.",
        "They also reprogrammed your robot bodyguard.",
        "",
        "Luckily, you have your trusty plasma gun (press 1) and machine gun (press 2).",
        "Hiding's not your style.  You'll show them who's the boss!",
        "",
        "use arrow forward, back to move",
        "use arrow left, right to rotate",
        "Alt to strafe with arrow left, right",
        "Ctrl to shoot",
        "To fight, try getting some distance and using strafe",
        "",
        "Try shooting out some white ice blocks",
        "After starting, press Esc to take the easy way out - suicide!",
        "press any key to start, space for no sound",
        "",
        "The # at the top left corner is frames per second - ZT yeah!",
        "The bar at the bottom is your health.",
        "j to toggle cheat mode",
    };
    for (int line = 0; line < 22; ++line)
        EXPECT_EQ(trimmed(console.rowText(line + 2)), story[static_cast<std::size_t>(line)]) << line + 2;
    EXPECT_EQ(trimmed(console.rowText(24)), "");
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(TitleScreen, EveryKeyButSpaceTurnsTheSoundOn)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t soundOn;
    };
    const Case cases[] = {
        {"space", {0x39, 0xB9}, 0},
        {"shift, then space", {0x2A, 0xAA, 0x39, 0xB9}, 0},
        {"shift, then enter", {0x2A, 0xAA, 0x1C, 0x9C}, 1},
        {"a letter", {0x1E, 0x9E}, 1},
    };
    for (const Case& c : cases) {
        auto state = std::make_unique<GameState>();
        test::HeadlessMachine machine(36000.0, 1.0 / 70.0, c.bytes);
        showTitle(*state, machine);
        EXPECT_EQ(state->soundOn, c.soundOn) << c.name;
    }
}

}  // namespace
}  // namespace bf
