/*
 * Builds a JSON snapshot of the game state and the text screen after a given frame, reading both
 * and changing neither. stateJson writes the keys in groups: constants, single values, tables and
 * maps, records, and finally the screen text. The helpers above it turn each kind of container
 * into nested arrays, and small lambdas name the fields of each record type. The ordered_json type
 * keeps keys in the order they are assigned, so moving a line here moves its key in the output.
 */
#include "state_json.h"

#include "game/game_state.h"
#include "platform/platform.h"

#include <string>

namespace bf {

namespace {

using Json = nlohmann::ordered_json;

// Reals go out as the double of the float, which nlohmann writes with enough digits to read back
// as the same double, and so as the same float.
template <class T, int N>
Json tableJson(const Table<T, N>& table)
{
    // Made an array explicitly: a default Json is null and would stay null for a table with no
    // elements.
    Json array = Json::array();
    for (const T& value : table)
        array.push_back(value);
    return array;
}

// The outer array runs over x and the inner one over y, so a reader finds a cell at [x][y], not at
// [row][column] as text would lay it out.
template <class T, int W, int H>
Json gridJson(const Grid<T, W, H>& grid)
{
    Json columns = Json::array();
    for (int x = 0; x < W; ++x) {
        Json column = Json::array();
        for (int y = 0; y < H; ++y)
            column.push_back(grid(x, y));
        columns.push_back(std::move(column));
    }
    return columns;
}

// Indexed [t][u][v]. TEXTURE_LAST is itself a valid index, hence the <=, and each texture
// contributes 64 arrays of 64 values.
Json textureJson(const GameState& state)
{
    Json textures = Json::array();
    for (int t = 0; t <= GameState::TEXTURE_LAST; ++t) {
        Json columns = Json::array();
        for (int u = 0; u < 64; ++u) {
            Json column = Json::array();
            for (int v = 0; v < 64; ++v)
                column.push_back(state.TextureBank(t, u, v));
            columns.push_back(std::move(column));
        }
        textures.push_back(std::move(columns));
    }
    return textures;
}

// Calls fields on every record in table order and filters nothing, so records not in use go out
// too and an array position always stands for the same slot.
template <class Record, int N, class Fields>
Json recordsJson(const Table<Record, N>& table, Fields fields)
{
    Json array = Json::array();
    for (const Record& record : table)
        array.push_back(fields(record));
    return array;
}

// Splits each word into two numbers, low byte first. The cast to unsigned comes before the shift
// because a negative word would otherwise give a negative high part: -2 becomes 0xFFFE and goes
// out as 254, 255, where -2 >> 8 would give -1.
Json bytesJson(const Table<int16_t, 129>& words)
{
    Json bytes = Json::array();
    for (int16_t word : words) {
        const auto pattern = static_cast<uint16_t>(word);
        bytes.push_back(pattern & 0xFF);
        bytes.push_back(pattern >> 8);
    }
    return bytes;
}

// Console rows count from 1 and the JSON array from 0, so row 1 is at index 0. nlohmann's dump
// expects strings in UTF-8 and by default throws on anything else, which makes that a requirement
// on rowText.
Json screenTextJson(const Platform& platform)
{
    Json rows = Json::array();
    const Console& console = platform.console();
    for (int row = 1; row <= console.rows(); ++row)
        rows.push_back(console.rowText(row));
    return rows;
}

} // namespace

// The keys are typed out by hand: a field added to GameState does not appear until it gets a line
// here, and renaming a field leaves its key as it was.
Json stateJson(const GameState& s, const Platform& platform, int frame)
{
    Json j;
    j["frame"] = frame;

    // These constants let a reader interpret the arrays without the C++ headers; TEXTURE_LAST, for
    // one, is the last index of the TextureBank array.
    j["TEXTURE_LAST"] = GameState::TEXTURE_LAST;
    j["MAP_ROWS"] = GameState::MAP_ROWS;
    j["MAP_COLUMNS"] = GameState::MAP_COLUMNS;
    j["SHOT_LAST"] = GameState::SHOT_LAST;
    j["ENEMY_COUNT"] = GameState::ENEMY_COUNT;
    j["ENEMY_LAST"] = GameState::ENEMY_LAST;
    j["PACK_COUNT"] = GameState::PACK_COUNT;
    j["SHOT_ID_BASE"] = GameState::SHOT_ID_BASE;
    j["DRAW_LAST"] = GameState::DRAW_LAST;
    j["ACCELERATION"] = GameState::ACCELERATION;
    j["ANGLE_STEPS"] = GameState::ANGLE_STEPS;
    j["ICE_BLOCK"] = GameState::ICE_BLOCK;

    // Single values follow under their field names. Should a real be NaN or infinite, nlohmann's
    // dump writes null, since JSON has no number for it.
    j["playerX"] = s.playerX;
    j["playerY"] = s.playerY;
    j["playerAngle"] = s.playerAngle;
    j["velocityX"] = s.velocityX;
    j["velocityY"] = s.velocityY;
    j["turnRate"] = s.turnRate;
    j["health"] = s.health;
    j["viewX"] = s.viewX;
    j["viewY"] = s.viewY;
    j["viewAngle"] = s.viewAngle;
    j["roundedAngle"] = s.roundedAngle;
    j["frameTime"] = s.frameTime;
    j["frameTicks"] = s.frameTicks;
    j["frameClock"] = s.frameClock;
    j["framesCounted"] = s.framesCounted;
    j["countedSecond"] = s.countedSecond;
    j["framesPerSecond"] = s.framesPerSecond;
    j["weapon"] = s.weapon;
    j["weaponName"] = std::string(s.weaponName);
    j["ammo"] = tableJson(s.ammo);
    j["shotSlots"] = s.shotSlots;
    j["nextShot"] = s.nextShot;
    j["cooldown"] = s.cooldown;
    j["plasmaFlying"] = s.plasmaFlying;
    j["soundOn"] = s.soundOn;
    j["cheat"] = s.cheat;
    j["cheatReadyAt"] = s.cheatReadyAt;
    j["kills"] = s.kills;
    j["healthShown"] = s.healthShown;
    j["cheatShown"] = s.cheatShown;
    j["weaponShown"] = s.weaponShown;
    j["killsShown"] = s.killsShown;
    j["ammoShown"] = tableJson(s.ammoShown);
    j["fpsShown"] = s.fpsShown;
    j["spanBothPixels"] = s.spanBothPixels;
    j["handlerInstalled"] = s.handlerInstalled;
    j["errorTrapInstalled"] = s.errorTrapInstalled;
    j["levelReadPosition"] = s.levelReadPosition;
    j["shotBearing"] = s.shotBearing;
    j["enemyBearing"] = s.enemyBearing;
    j["fireballBearing"] = s.fireballBearing;
    j["packBearing"] = s.packBearing;

    // Goes out as an array of numbers from 0 to 255, not as a string, so bytes that are not valid
    // text survive.
    Json routine = Json::array();
    for (unsigned char c : s.CopyRoutine)
        routine.push_back(c);
    j["CopyRoutine"] = std::move(routine);
    j["FigureColours"] = tableJson(s.FigureColours);

    j["KeyTable"] = tableJson(s.KeyTable);
    // Written as bytes through bytesJson, unlike KeyTable above, so this array has two numbers for
    // each word stored.
    j["HandlerStore"] = bytesJson(s.HandlerStore);
    j["WorldMap"] = gridJson(s.WorldMap);
    j["FloorMap"] = gridJson(s.FloorMap);
    j["CeilingMap"] = gridJson(s.CeilingMap);
    j["TextureBank"] = textureJson(s);
    j["DepthBuffer"] = tableJson(s.DepthBuffer);
    j["SineTable"] = tableJson(s.SineTable);
    j["CosineTable"] = tableJson(s.CosineTable);
    j["RayStepX"] = tableJson(s.RayStepX);
    j["RayStepY"] = tableJson(s.RayStepY);
    j["ColumnFactor"] = tableJson(s.ColumnFactor);
    j["ColumnAngle"] = tableJson(s.ColumnAngle);
    j["ColourHighWord"] = tableJson(s.ColourHighWord);
    j["ColourPairWord"] = tableJson(s.ColourPairWord);

    // nlohmann turns a braced list into an object when every element is a pair that starts with a
    // string; one element of another shape would make the whole list an array. The same holds for
    // the record lambdas below.
    j["Enemy"] = recordsJson(s.Enemy, [](const EnemyRecord& e) {
        return Json{{"health", e.health}, {"x", e.x},   {"y", e.y},         {"screenX", e.screenX},
                    {"screenY", e.screenY}, {"vx", e.vx}, {"vy", e.vy},       {"scale", e.scale},
                    {"bearing", e.bearing}};
    });
    j["Fireball"] = recordsJson(s.Fireball, [](const FireballRecord& f) {
        return Json{{"life", f.life}, {"active", f.active},     {"x", f.x},           {"y", f.y},
                    {"vx", f.vx},     {"vy", f.vy},             {"distance", f.distance},
                    {"screenX", f.screenX}, {"radius", f.radius}};
    });
    j["PlayerShot"] = recordsJson(s.PlayerShot, [](const PlayerShotRecord& p) {
        return Json{{"life", p.life}, {"active", p.active}, {"x", p.x},       {"y", p.y},
                    {"vx", p.vx},     {"vy", p.vy},         {"bearing", p.bearing},
                    {"distance", p.distance}, {"screenX", p.screenX}, {"radius", p.radius}};
    });
    j["HealthPack"] = recordsJson(s.HealthPack, [](const HealthPackRecord& h) {
        return Json{{"present", h.present}, {"x", h.x}, {"y", h.y}, {"scale", h.scale},
                    {"screenX", h.screenX}, {"screenY", h.screenY}, {"distance", h.distance}};
    });
    // A single record holding three tables, so it becomes an object of arrays, where the four
    // before it are arrays of objects.
    j["DrawList"] = Json{{"depth", tableJson(s.DrawList.depth)},
                         {"key", tableJson(s.DrawList.key)},
                         {"order", tableJson(s.DrawList.order)}};

    j["screenText"] = screenTextJson(platform);
    return j;
}

} // namespace bf
