// brimfrost-run --route: the golden runs' pictures hold the path where the state files put the
// player, a mark where each enemy fell, the ice blocks shot out and the health over time.
#include "run_support.h"

#include "route_picture.h"

#include "core/game_state.h"
#include "support/case_name.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bf::test {
namespace {

using Route = RouteTrace;

std::string goldenFile(const std::string& name)
{
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "golden" / name).string();
}

// A route picture as its colours' indices in the route's palette; -1 for a colour not in it.
struct RoutePicture {
    int width = 0, height = 0;
    std::vector<int> pixels;

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool isTime(int x, int y) const { return at(x, y) >= Route::firstTime && at(x, y) <= Route::lastTime; }
    int count(int colour) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour)); }
};

RoutePicture readRoute(const std::string& png)
{
    RoutePicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0)
        return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0)
        return picture;
    std::map<uint32_t, int> index;
    const auto& palette = routePalette();
    for (int i = Route::lastTime; i >= 0; --i)
        index[uint32_t(palette[i * 3]) << 16 | uint32_t(palette[i * 3 + 1]) << 8 | palette[i * 3 + 2]] = i;
    picture.width = int(image.width);
    picture.height = int(image.height);
    for (std::size_t p = 0; p < rgb.size(); p += 3) {
        const auto found = index.find(uint32_t(rgb[p]) << 16 | uint32_t(rgb[p + 1]) << 8 | rgb[p + 2]);
        picture.pixels.push_back(found == index.end() ? -1 : found->second);
    }
    return picture;
}

// The time colour of frame `frame` in a run of `frames`.
int timeColour(int frame, int frames)
{
    return Route::firstTime + (frame - 1) * (Route::lastTime - Route::firstTime) / (frames - 1);
}

struct GoldenRoute {
    const char* name;
    int frames;
    int kills;
    int endHealth;
    int iceShotOut;  // by the player or by fireballs
};

class GoldenRouteTest : public RunnerTest, public ::testing::WithParamInterface<GoldenRoute> { };

TEST_P(GoldenRouteTest, ThePictureFollowsTheStateFiles)
{
    const GoldenRoute& c = GetParam();
    const std::vector<int> looked = {1, c.frames / 4, c.frames / 2, c.frames * 3 / 4, c.frames};
    std::string arguments = "--replay '" + goldenFile(std::string(c.name) + ".rec") + "' --route r.png";
    for (const int frame : looked)
        arguments.append(" --state ")
            .append(std::to_string(frame))
            .append(":")
            .append(std::to_string(frame))
            .append(".json");
    const RunResult result = run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const RoutePicture route = readRoute(readFile("r.png"));
    ASSERT_EQ(route.width, Route::WIDTH);
    ASSERT_EQ(route.height, Route::HEIGHT);
    EXPECT_EQ(route.count(-1), 0) << "every pixel a colour of the route's own";

    // A white X at every enemy the end state has dead, and none for the living.
    const auto end = readJson(std::to_string(c.frames) + ".json");
    std::vector<std::pair<int, int>> kills;
    for (const auto& enemy : end["Enemy"]) {
        if (enemy["health"].get<int>() > 0)
            continue;
        const int x = int(enemy["x"].get<double>() * Route::CELL);
        const int y = int(enemy["y"].get<double>() * Route::CELL);
        kills.emplace_back(x, y);
        int corners = 0;
        for (const int dx : {-4, 4})
            for (const int dy : {-4, 4})
                corners += route.at(x + dx, y + dy) == Route::fell ? 1 : 0;
        EXPECT_GE(corners, 2) << c.name << " enemy at " << x << ", " << y;
    }
    const auto nearAKill = [&](int x, int y) {
        return std::any_of(kills.begin(), kills.end(),
            [&](const auto& kill) { return std::abs(kill.first - x) <= 4 && std::abs(kill.second - y) <= 4; });
    };

    // Under the player's position after each frame looked at lies the path in the colour of
    // that frame's time, or of a later time whose path crossed it, or a mark of damage or of a
    // kill.
    for (const int frame : looked) {
        const auto state = readJson(std::to_string(frame) + ".json");
        const int x = int(std::floor(state["playerX"].get<double>() * Route::CELL));
        const int y = int(std::floor(state["playerY"].get<double>() * Route::CELL));
        const int colour = route.at(x, y);
        EXPECT_TRUE(route.isTime(x, y) || colour == Route::damage || nearAKill(x, y))
            << c.name << " frame " << frame << ": " << colour;
        if (route.isTime(x, y) && !nearAKill(x, y)) {
            EXPECT_GE(colour, timeColour(frame, c.frames)) << c.name << " frame " << frame;
        }
    }

    EXPECT_EQ(int(kills.size()), c.kills);
    // Damage marks where health fell: these runs lose health only to damage (the won one plays
    // with the cheat on).
    EXPECT_EQ(route.count(Route::damage) > 0, c.endHealth < 100) << c.name;
    if (c.kills == 0) {
        EXPECT_EQ(route.count(Route::fell), 0) << c.name;
    }

    // Every ice block shot out since frame 1 shows as one, every one standing as ice, and every
    // wall and open cell as such.
    const std::set<int> mapColours = {Route::floor, Route::wall, Route::iceBlock, Route::iceShotOut};
    const auto first = readJson("1.json");
    int shotOut = 0;
    for (int x = 0; x < GameState::MAP_COLUMNS; ++x)
        for (int y = 0; y < GameState::MAP_ROWS; ++y) {
            const int before = first["WorldMap"][x][y].get<int>();
            const int after = end["WorldMap"][x][y].get<int>();
            shotOut += before == GameState::ICE_BLOCK && after != GameState::ICE_BLOCK ? 1 : 0;
            const int expected = after == GameState::ICE_BLOCK ? Route::iceBlock
                : before == GameState::ICE_BLOCK               ? Route::iceShotOut
                : after != 0                                   ? Route::wall
                                                               : Route::floor;
            // Every pixel of the cell its map colour or the path's or a mark's, never another
            // cell's colour; and at least a quarter of it the map colour.
            int same = 0;
            int other = 0;
            for (int dx = 0; dx < Route::CELL; ++dx)
                for (int dy = 0; dy < Route::CELL; ++dy) {
                    const int colour = route.at(x * Route::CELL + dx, y * Route::CELL + dy);
                    same += colour == expected ? 1 : 0;
                    other += colour != expected && mapColours.contains(colour) ? 1 : 0;
                }
            EXPECT_GE(same, Route::CELL * Route::CELL / 4) << c.name << " cell " << x << ", " << y;
            EXPECT_EQ(other, 0) << c.name << " cell " << x << ", " << y;
        }
    EXPECT_EQ(shotOut, c.iceShotOut) << c.name;

    // The strip: full health at the start, the end's health in the last column.
    const auto barRows = [&](int column) {
        int rows = 0;
        for (int y = Route::HEIGHT - 1; y >= Route::HEIGHT - Route::STRIP_HEIGHT && route.isTime(column, y); --y)
            ++rows;
        return rows;
    };
    EXPECT_EQ(barRows(0), Route::STRIP_HEIGHT) << c.name;
    EXPECT_EQ(barRows(Route::WIDTH - 1), std::clamp(c.endHealth, 0, 100) * Route::STRIP_HEIGHT / 100) << c.name;
    EXPECT_EQ(route.isTime(Route::WIDTH - 1, Route::HEIGHT - 1), c.endHealth > 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenRouteTest,
    ::testing::Values(GoldenRoute{"walk", 600, 0, 100, 5}, GoldenRoute{"midnight", 800, 0, 48, 7},
        GoldenRoute{"loss", 2067, 0, -3, 7}, GoldenRoute{"win", 6839, 20, 100, 11}),
    CaseName());

// A run far longer than the samples kept: the path still runs whole, in order of time, and a
// single frame's damage among the samples let go still shows, on the map and in the strip.
TEST(RouteTraceTest, ALongRunKeepsItsWholePathAndEveryDamage)
{
    constexpr int FRAMES = 200'000;
    constexpr int DAMAGED = 150'001;
    auto state = std::make_unique<GameState>();
    for (EnemyRecord& enemy : state->Enemy)
        enemy.health = 100;
    for (HealthPackRecord& pack : state->HealthPack)
        pack.present = 1;
    RouteTrace trace;
    for (int frame = 1; frame <= FRAMES; ++frame) {
        state->playerX = 1.0f + 58.0f * float(frame - 1) / float(FRAMES - 1);
        state->playerY = 15.0f;
        state->health = frame < DAMAGED ? 100 : 90;
        trace.afterFrame(frame, *state);
    }
    const std::vector<uint8_t> picture = trace.picture(*state);
    ASSERT_EQ(picture.size(), std::size_t{Route::WIDTH} * Route::HEIGHT);
    const auto at = [&](int x, int y) { return int(picture[std::size_t(y) * Route::WIDTH + std::size_t(x)]); };
    constexpr int ROW = 15 * Route::CELL;
    int last = Route::firstTime;
    for (int x = Route::CELL; x <= 59 * Route::CELL; ++x) {
        const int colour = at(x, ROW);
        if (colour == Route::damage)
            continue;
        ASSERT_GE(colour, last) << x;
        ASSERT_LE(colour, Route::lastTime) << x;
        last = colour;
    }
    EXPECT_EQ(at(Route::CELL, ROW), Route::firstTime);
    EXPECT_EQ(last, Route::lastTime);
    const int damagedX = Route::CELL + 58 * Route::CELL * (DAMAGED - 1) / (FRAMES - 1);
    int marked = 0;
    for (int x = damagedX - 8; x <= damagedX + 8; ++x)
        marked += at(x, ROW) == Route::damage ? 1 : 0;
    EXPECT_GE(marked, 3);
    int strip = 0;
    for (int x = 0; x < Route::WIDTH; ++x)
        for (int y = Route::MAP_HEIGHT; y < Route::HEIGHT; ++y)
            strip += at(x, y) == Route::damage ? 1 : 0;
    EXPECT_EQ(strip, 2) << "one column's two rows";
}

TEST_F(RunnerTest, ARouteGoesToOnePngFileOrTheRunFails)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* err;
    };
    const Case cases[] = {
        {"--route r.txt", 2, "brimfrost-run: --route needs a FILE ending in .png, not 'r.txt'\n"},
        {"--route a.png --route b.png", 2, "brimfrost-run: --route can be given once\n"},
        {"--route none/r.png", 1, "brimfrost-run: none/r.png: cannot be written: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = run(std::string("--frames 5 ").append(c.arguments));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(result.err, c.err) << c.arguments;
        EXPECT_TRUE(names().empty()) << c.arguments;
    }
    ASSERT_EQ(run("--frames 5 --route R.PNG").exitCode, 0);
    EXPECT_EQ(readRoute(readFile("R.PNG")).width, Route::WIDTH);
}

}  // namespace
}  // namespace bf::test
