// The title screen: title, story and instructions on the text screen, then one key, which
// decides whether shots click.
#include "game/title_screen.h"

#include "core/game_state.h"
#include "machine/machine.h"

#include <array>
#include <string_view>

namespace bf {

namespace {

// The array size is fixed at 22: one string more would not compile, and one fewer would leave an
// empty view that prints as a blank row, so change the number along with the text.
constexpr std::array<std::string_view, 22> STORY = {
    "",
    "In the year 3001 AD:",
    "You, President Tuv Borvik of the United Snows of Antarctica,",
    "are trapped in the Wight House with a bunch of guys trying to kill you. ",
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

}  // namespace

// Prints everything before it waits, so the instructions are on the screen when the key is asked
// for.
void showTitle(GameState& state, Machine& machine)
{
    Console& console = machine.console();
    console.clearScreen();
    // Only the third heading piece asks for a new line, so the empty first entry of STORY leaves a
    // blank row below the heading.
    console.print("Brimfrost", LineEnd::nextZone);
    console.print("By Dr. Tamsorn", LineEnd::nextZone);
    console.print("Corvath Edition 4.5", LineEnd::newLine);
    for (std::string_view line : STORY)
        console.print(line, LineEnd::newLine);
    // A space leaves soundOn as it was rather than clearing it, so silence needs it to be 0 before
    // the call.
    if (machine.waitForKey() != ' ')
        state.soundOn = 1;
}

}  // namespace bf
