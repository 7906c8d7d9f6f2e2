// The world build: the map, the ring textures, the map picture in texture 4, the floor and
// ceiling colours and the texts stamped into the textures.
#include "render/textures.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "machine/machine.h"
#include "render/figures.h"
#include "render/raycaster.h"
#include "world/live_map.h"
#include "world/world_map.h"

#include <cmath>
#include <string_view>

namespace bf {
namespace {

constexpr int TEXTURE_SIZE = 64;

constexpr int16_t START_BLOCK_COLOUR = 208;
constexpr int START_BLOCK_LEFT = 16, START_BLOCK_RIGHT = 18;
constexpr int START_BLOCK_TOP = 26, START_BLOCK_BOTTOM = 28;
constexpr int START_COLUMN = 17, START_ROW = 27;

constexpr int16_t INVISIBLE_TEXT_COLOUR = 16;
constexpr int16_t STATUS_TEXT_COLOUR = 15;

// Printed one under the other from the top left corner, then read back into the textures. The
// fourth character of line 10 is the heart of code page 437.
constexpr std::string_view STAMPED_LINES[] = {"Abandon", "all dope", "Your ad", "  here:", " $100", " Call", " 1-800-",
    " EATS", "  666", " ZT 4.5", " I \x03 $", "", " Wight", " House", " HIT", "", " Who's", "da man?", " Please",
    "recycle", "   RW"};

// Band k covers screen rows 16k on; its printed pixels land in texture `texture` from texel row
// `firstRow` down, in `colour`.
constexpr int BAND_HEIGHT = 16;

struct Band {
    int texture;
    int firstRow;
    int16_t colour;
    int height;
};

// Band 7 has only its first line read: the empty line under it would run past texel row 63.
constexpr Band BANDS[] = {{1, 1, 15, 16}, {5, 8, 0, 16}, {5, 24, 0, 16}, {5, 40, 0, 16}, {6, 32, 7, 16}, {2, 1, 4, 16},
    {4, 1, 15, 16}, {5, 56, 0, 8}, {3, 48, 1, 16}, {0, 48, 6, 16}, {7, 32, 9, 16}};
constexpr int STAMPED_COLUMNS = 64;

// Rings around texel (32, 32), one colour step per texel of distance from colour 14t, the rows
// shifted by up to t texels at random. Every texture draws its 4096 random numbers, texture 0
// included, v fastest.
void generateTextures(GameState& state, Machine& machine)
{
    for (int t = 0; t <= GameState::TEXTURE_LAST; ++t)
        for (int u = 0; u < TEXTURE_SIZE; ++u)
            for (int v = 0; v < TEXTURE_SIZE; ++v) {
                const float jitter = machine.random();
                const float du = static_cast<float>(u - 32);
                const float dv = static_cast<float>(v - 32) - jitter * static_cast<float>(t);
                const float colour = 14.0f * static_cast<float>(t) + std::sqrt(du * du + dv * dv);
                state.TextureBank(t, u, v) = toInt16(modulo(roundToInt32(colour), 256));
            }
}

void fillStartBlock(Grid<int16_t, GameState::MAP_COLUMNS, GameState::MAP_ROWS>& surface)
{
    for (int x = START_BLOCK_LEFT; x <= START_BLOCK_RIGHT; ++x)
        for (int y = START_BLOCK_TOP; y <= START_BLOCK_BOTTOM; ++y)
            surface(x, y) = START_BLOCK_COLOUR;
}

// A diagonal pattern of colours 128 to 143, white under the ice blocks.
void colourFloor(GameState& state)
{
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y)
            state.FloorMap(x, y) =
                state.WorldMap(x, y) == GameState::ICE_BLOCK ? GameState::ICE_BLOCK : toInt16((x + y) % 16 + 128);
    fillStartBlock(state.FloorMap);
}

// A grid of white cells where both indices are even, with a white cell over the start.
void colourCeiling(GameState& state)
{
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y) {
            const int odd = x % 2 + y % 2;
            state.CeilingMap(x, y) = odd == 2 ? 26 : odd == 1 ? 27 : 15;
        }
    fillStartBlock(state.CeilingMap);
    state.CeilingMap(START_COLUMN, START_ROW) = 15;
}

// Prints the lines in black on black and copies every printed pixel into its band's texture.
void stampTexts(GameState& state, Machine& machine)
{
    Console& console = machine.console();
    console.setColour(INVISIBLE_TEXT_COLOUR);
    console.locate(1, 1);
    for (std::string_view line : STAMPED_LINES)
        console.print(line, LineEnd::newLine);

    for (int x = 0; x < STAMPED_COLUMNS; ++x)
        for (int y = 0; y < BAND_HEIGHT; ++y) {
            int bandTop = 0;
            for (const Band& band : BANDS) {
                if (y < band.height && console.readPixel(x, bandTop + y) != 0)
                    state.TextureBank(band.texture, x, y + band.firstRow) = band.colour;
                bandTop += BAND_HEIGHT;
            }
        }
    console.setColour(STATUS_TEXT_COLOUR);
}

}  // namespace

void buildWorld(GameState& state, Machine& machine)
{
    loadWorldMap(state);
    generateTextures(state, machine);
    drawMapPicture(state);
    colourFloor(state);
    colourCeiling(state);
    stampTexts(state, machine);
    proveViewTables(state);
    proveFigureColours(state);
}

}  // namespace bf
