/*
 * Runs showTitle on a headless machine and checks what it leaves behind: the text of the first
 * row, the cursor's resting place and the sound setting. Each case builds a new GameState and
 * machine, so no key or setting carries over.
 */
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
    // For text of nothing but spaces the search gives npos, and adding 1 wraps it to 0, so the
    // whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The story and the instructions below the title line: tests/e2e/title.txt holds the whole screen.
TEST(TitleScreen, ShowsTheTitleLineAndEndsOnTheLastRow)
{
    auto state = std::make_unique<GameState>();
    test::HeadlessMachine machine;
    showTitle(*state, machine);
    const Console& console = machine.console();

    const std::string first = console.rowText(1);
    EXPECT_EQ(first.substr(0, 14), "Brimfrost     ");
    EXPECT_EQ(first.substr(14, 28), "By Dr. Tamsorn              ");
    EXPECT_EQ(trimmed(first.substr(42)), "Corvath Edition 4.5");

    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(TitleScreen, EveryKeyButSpaceTurnsTheSoundOn)
{
    struct Case {
        const char* name;
        // Each key is two bytes, the press and then the release, which is the press with its top
        // bit set: 0x39, then 0xB9.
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
