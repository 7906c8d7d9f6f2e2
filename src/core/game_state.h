// The game state: every constant, scalar and table of the game, owned by the main program for
// the whole run. All numeric state starts at zero; start-up sets the start values.
#pragma once

#include "core/tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bf {

struct EnemyRecord {
    int16_t health = 0;
    float x = 0, y = 0;
    float screenX = 0, screenY = 0;
    float vx = 0, vy = 0;
    float scale = 0;
    int16_t bearing = 0;
};

struct FireballRecord {
    float life = 0;
    int16_t active = 0;
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float distance = 0;
    int16_t screenX = 0;
    int16_t radius = 0;
};

struct PlayerShotRecord {
    float life = 0;
    int16_t active = 0;
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    int16_t bearing = 0;
    float distance = 0;
    int16_t screenX = 0;
    int16_t radius = 0;
};

struct HealthPackRecord {
    int16_t present = 0;
    float x = 0, y = 0;
    float scale = 0;
    float screenX = 0, screenY = 0;
    float distance = 0;
};

struct GameState {
    // Size constants.
    static constexpr int TEXTURE_LAST = 7;
    static constexpr int MAP_ROWS = 30;
    static constexpr int MAP_COLUMNS = 60;
    static constexpr int SHOT_LAST = 9;
    static constexpr int ENEMY_COUNT = 20;
    static constexpr int ENEMY_LAST = 19;
    static constexpr int PACK_COUNT = 3;
    static constexpr int SHOT_ID_BASE = 40;
    static constexpr int DRAW_LAST = 52;
    static constexpr float ACCELERATION = 49.0f;

    // Fixed values the program works with.
    static constexpr int ANGLE_STEPS = 1800;
    static constexpr int16_t ICE_BLOCK = 15;
    static constexpr int ROBOT = 8;

    // The player.
    float playerX = 0, playerY = 0;
    float playerAngle = 0;
    float velocityX = 0, velocityY = 0;
    float turnRate = 0;
    int16_t health = 0;

    // Per-frame quantities.
    float viewX = 0, viewY = 0;
    int16_t viewAngle = 0;
    int16_t roundedAngle = 0;
    float frameTime = 0;
    float frameTicks = 0;
    float frameClock = 0;
    int16_t framesCounted = 0;
    int32_t countedSecond = 0;
    int16_t framesPerSecond = 0;

    // Weapons.
    int16_t weapon = 0;
    std::string_view weaponName;
    Table<int16_t, 2> ammo;
    int16_t shotSlots = 0;
    int16_t nextShot = 0;
    float cooldown = 0;
    int16_t plasmaFlying = 0;
    int16_t soundOn = 0;

    // Cheat mode and the score.
    int16_t cheat = 0;
    float cheatReadyAt = 0;
    int16_t kills = 0;

    // What the status display shows now.
    int16_t healthShown = 0, cheatShown = 0;
    int16_t weaponShown = 0, killsShown = 0;
    Table<int16_t, 2> ammoShown;
    int16_t fpsShown = 0;

    // Frame buffer, keyboard, machine code, level data.
    int16_t spanBothPixels = 0;
    int16_t handlerInstalled = 0;
    std::string CopyRoutine;
    Table<int16_t, 6> FigureColours;
    int32_t levelReadPosition = 0;  // the one shared read position of the level data

    // The error trap: 0 until start-up installs it, then 1 for the rest of the run.
    int16_t errorTrapInstalled = 0;

    // The result variables of the bearing routine, one per call site, kept from frame to frame.
    float shotBearing = 0;
    float enemyBearing = 0;
    float fireballBearing = 0;
    float packBearing = 0;

    // Tables.
    Table<int16_t, 129> KeyTable;
    Table<int16_t, 129> HandlerStore;
    Table<float, 320> DepthBuffer;
    Grid<int16_t, MAP_COLUMNS, MAP_ROWS> WorldMap;
    Grid<int16_t, MAP_COLUMNS, MAP_ROWS> FloorMap;
    Grid<int16_t, MAP_COLUMNS, MAP_ROWS> CeilingMap;
    Grid3<int16_t, TEXTURE_LAST + 1, 64, 64> TextureBank;
    // Word (c, r) is element r * 160 + c: the low byte is pixel 2c, the high byte pixel 2c + 1,
    // so the table's bytes are the screen's byte image.
    Table<uint16_t, 160 * 200> FrameBuffer;

    Table<float, 1801> SineTable;
    Table<float, 1801> CosineTable;
    Table<int16_t, 1801> RayStepX;
    Table<int16_t, 1801> RayStepY;
    Table<float, 320> ColumnFactor;
    Table<int16_t, 320> ColumnAngle;
    Table<int16_t, 256> ColourHighWord;
    Table<int16_t, 256> ColourPairWord;

    Table<EnemyRecord, ENEMY_COUNT> Enemy;
    Table<FireballRecord, ENEMY_COUNT> Fireball;
    Table<PlayerShotRecord, SHOT_LAST + 1> PlayerShot;
    Table<HealthPackRecord, PACK_COUNT> HealthPack;

    struct DrawListTables {
        Table<float, DRAW_LAST + 1> depth;
        Table<int16_t, DRAW_LAST + 1> key;
        Table<int16_t, DRAW_LAST + 1> order;
    } DrawList;

    // What the renderer takes as proven of the tables it reads, made when they are written (the
    // world's build at start-up, an ice block shot out) and kept while every value written since
    // keeps it (the live map's marks and a dead enemy's floor are colours), so that no frame scans
    // the tables; and whether it takes its fast paths at all. It follows from the tables and the
    // program's options: no state file holds it (visitUnsavedFields).
    struct ViewProof {
        bool fastPaths = true;  // false: every view drawn in its checked form
        // Every FloorMap and CeilingMap value is a colour, 0 to 255.
        bool surfaceColours = false;
        // No WorldMap cell is negative and every border cell is a wall.
        bool mapWalled = false;
        // Every ColourHighWord entry c is c << 8 in 16 bits: a texel pair is (right << 8) | left.
        bool highWordsShifted = false;
        // Texture column (t, u), element t * 64 + u: all 64 texels are colours.
        std::array<bool, std::size_t{TEXTURE_LAST + 1} * 64> texelColumns{};
        // Figure n, the enemies and then the health pack: box k's colour paints the one byte
        // figureBytes[n][k] of every pixel fillColumn paints, where figureOneByte[both][n] holds
        // for spanBothPixels (both 1) or not (both 0).
        static constexpr std::size_t FIGURES = ENEMY_COUNT + 1, FIGURE_BOXES = 23;
        std::array<std::array<unsigned char, FIGURE_BOXES>, FIGURES> figureBytes{};
        std::array<std::array<bool, FIGURES>, 2> figureOneByte{};

        bool operator==(const ViewProof&) const = default;
    } viewProof;

    // FrameBuffer word (c, r).
    uint16_t& frameWord(int c, int r) { return FrameBuffer[r * 160 + c]; }
};

}  // namespace bf
