/*
 * Checks the three parts of the status display: the health bar and crosshair, drawn into
 * FrameBuffer, and the text line, printed on the console. The drawing tests read single pixels
 * back out of the buffer's words. The health bar and the text are redrawn only when a value
 * differs from its remembered copy in the state, so tests either change a value or set the copy to
 * force or prevent a redraw.
 */
#include "game/status_display.h"

#include "core/game_state.h"
#include "support/headless_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace bf {
namespace {

class StatusDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int colour = 0; colour < 128; ++colour) {
            // The drawing code takes its colours from these tables, which hold a colour in the
            // high byte alone or in both bytes: 15 * 257 is 0x0F0F. The largest, 127 * 257 =
            // 32639, still fits in 16 bits.
            state->ColourHighWord[colour] = toInt16(int64_t{colour} * 256);
            state->ColourPairWord[colour] = toInt16(int64_t{colour} * 257);
        }
    }

    int pixel(int x, int row) const
    {
        // A word holds two pixels, the even column in the low byte, so a row of 320 takes 160
        // words. Reading it as unsigned keeps the shift from bringing in sign bits.
        const uint16_t word = state->FrameBuffer[row * 160 + x / 2];
        return x % 2 == 0 ? word & 0xFF : word >> 8;
    }

    // The colour of every pixel of the bar from..to, or -1 if they differ.
    int barColour(int from, int to) const
    {
        const int colour = pixel(from, 194);
        for (int row = 194; row <= 199; ++row)
            for (int x = from; x <= to; ++x)
                if (pixel(x, row) != colour)
                    return -1;
        return colour;
    }

    std::unique_ptr<GameState> state = std::make_unique<GameState>();
};

TEST_F(StatusDisplay, HealthBarSplitsAtTheRoundedShare)
{
    struct Case {
        int16_t health, cheat;
        int firstRed;  // 320: no red at all
        int colour;
    };
    const Case cases[] = {
        {50, 0, 160, 1},  // s = 159.5 -> 160, e = 160.5 -> 160
        {35, 0, 112, 1},  // s = 111.65 -> 112, e = 113
        {100, 0, 320, 1},
        {100, 1, 320, 15},
        {35, 1, 112, 15},
        {0, 0, 0, 4},
        {-20, 0, 0, 4},
    };
    for (const Case& c : cases) {
        state->FrameBuffer.fill(0);
        state->health = c.health;
        state->cheat = c.cheat;
        // A remembered value one off from the health forces the redraw in every case.
        state->healthShown = toInt16(c.health + 1);
        drawHealthBar(*state);
        // An empty range must be skipped: barColour would still return the pixel at its start, and
        // column 320 is really the first pixel of the next row.
        if (c.firstRed > 0) {
            EXPECT_EQ(barColour(0, c.firstRed - 1), c.colour) << c.health;
        }
        if (c.firstRed < 320) {
            EXPECT_EQ(barColour(c.firstRed, 319), 4) << c.health;
        }
        // The row just above the bar stays untouched.
        EXPECT_EQ(pixel(0, 193), 0);
        EXPECT_EQ(state->healthShown, c.health);
        EXPECT_EQ(state->cheatShown, c.cheat);
    }
}

TEST_F(StatusDisplay, HealthBarBeyondTheSixteenBitProductIsAllRed)
{
    // Below -102 the product health x 319 no longer fits in 16 bits.
    state->errorTrapInstalled = 1;
    // -102 * 319 = -32538 still fits, while -103 * 319 = -32857 is below -32768. The bar is then
    // red throughout, even with the cheat on, and the remembered values are updated all the same.
    for (int16_t health : {int16_t{-103}, int16_t{-500}}) {
        state->FrameBuffer.fill(0);
        state->health = health;
        state->cheat = 1;
        state->cheatShown = 0;
        drawHealthBar(*state);
        EXPECT_EQ(barColour(0, 319), 4) << health;
        EXPECT_EQ(state->healthShown, health);
        EXPECT_EQ(state->cheatShown, 1);
    }
}

TEST_F(StatusDisplay, HealthBarRedrawsOnlyOnAChange)
{
    state->health = 50;
    state->healthShown = 50;
    drawHealthBar(*state);
    // The buffer is still blank, so nothing was drawn while health and cheat matched their
    // remembered values.
    EXPECT_EQ(barColour(0, 319), 0);

    // A change of cheat alone is enough to redraw, although the health is the same.
    state->cheat = 1;
    drawHealthBar(*state);
    EXPECT_EQ(barColour(0, 159), 15);
    EXPECT_EQ(barColour(160, 319), 4);
}

TEST_F(StatusDisplay, CrosshairShowsWhetherTheWeaponIsReady)
{
    struct Case {
        float cooldown;
        int horizontal, vertical;
    };
    // A cooldown of zero or less means ready: the vertical bar is 15 and the horizontal one 0. Any
    // time left, such as 0.5, swaps the two colours.
    const Case cases[] = {{0, 0, 15}, {-3, 0, 15}, {0.5f, 15, 0}};
    for (const Case& c : cases) {
        // Colour 7 in both pixels of every word, so both bar colours, 0 included, stand out from
        // the background.
        state->FrameBuffer.fill(0x0707);
        state->cooldown = c.cooldown;
        drawCrosshair(*state);
        EXPECT_EQ(state->spanBothPixels, 0);
        for (int x = 153; x <= 168; ++x) {
            const bool onBar = x >= 154 && x <= 167;
            // The vertical bar is tested first because it covers the horizontal one where they
            // cross, at columns 160 and 161 of row 100.
            const int expected = x == 160 || x == 161 ? c.vertical : onBar ? c.horizontal : 7;
            EXPECT_EQ(pixel(x, 100), expected) << "cooldown " << c.cooldown << " x " << x;
        }
        for (int row = 95; row <= 105; ++row) {
            const bool onBar = row >= 96 && row <= 104;
            EXPECT_EQ(pixel(160, row), onBar ? c.vertical : 7) << row;
            EXPECT_EQ(pixel(161, row), onBar ? c.vertical : 7) << row;
            EXPECT_EQ(pixel(159, row), row == 100 ? c.horizontal : 7) << row;
            EXPECT_EQ(pixel(162, row), row == 100 ? c.horizontal : 7) << row;
        }
    }
}

class StatusText : public StatusDisplay {
protected:
    void SetUp() override
    {
        StatusDisplay::SetUp();
        machine.setGraphicsMode();
        machine.console().setColour(15);
        // The leading blank makes this name as long as "machine gun", so the columns after it do
        // not move when the weapon changes.
        state->weaponName = " plasma gun";
        state->ammo[0] = 35;
        state->ammo[1] = 300;
        state->framesPerSecond = 1;
    }

    std::string row() const { return machine.console().rowText(1); }

    test::HeadlessMachine machine;
};

TEST_F(StatusText, FirstFrameShowsTheWholeLine)
{
    showStatus(*state, machine);
    EXPECT_EQ(row(), "  1 fps   plasma gun  35 ammo   0 kills ");
    // The weapon, ammunition and kills take 30 columns from index 9, which is the part the other
    // tests compare.
    EXPECT_EQ(row().substr(9, 30), " plasma gun  35 ammo   0 kills");
}

TEST_F(StatusText, LineFollowsWeaponAmmoAndKills)
{
    showStatus(*state, machine);

    state->weapon = 1;
    state->weaponName = "machine gun";
    showStatus(*state, machine);
    EXPECT_EQ(row().substr(9, 30), "machine gun 300 ammo   0 kills");

    state->kills = 1;
    showStatus(*state, machine);
    // The singular is followed by a blank, which wipes out the s of the longer word.
    EXPECT_EQ(row().substr(9, 30), "machine gun 300 ammo   1 kill ");

    // The plasma gun's ammunition changed while the machine gun was selected.
    state->ammo[0] = 12;
    state->weapon = 0;
    state->weaponName = " plasma gun";
    state->kills = 17;
    showStatus(*state, machine);
    EXPECT_EQ(row().substr(9, 30), " plasma gun  12 ammo  17 kills");
}

TEST_F(StatusText, TextsAreLeftAloneWhileTheirValuesStand)
{
    showStatus(*state, machine);
    machine.console().locate(1, 1);
    // Marking all 40 columns shows which of them the next call writes.
    machine.console().print("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", LineEnd::stay);
    showStatus(*state, machine);
    EXPECT_EQ(row(), std::string(40, 'x'));

    // Fewer kills than shown do not redraw the line either.
    state->killsShown = 3;
    state->kills = 2;
    showStatus(*state, machine);
    EXPECT_EQ(row(), std::string(40, 'x'));

    state->framesPerSecond = 5;
    showStatus(*state, machine);
    // The frame rate is printed separately: only its 7 columns change and the other 33 keep their
    // marks.
    EXPECT_EQ(row(), "  5 fps" + std::string(33, 'x'));
}

}  // namespace
}  // namespace bf
