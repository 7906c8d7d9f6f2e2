// Replays every golden run kept in tests/golden and compares each frame's fingerprint and the end
// state with what was kept beside it (scripts/update-golden writes them anew), draws each frame's
// view and objects again in the fast and the checked form, and tries the end state's reduction to scalars and
// CRCs and the message that names the fields a change moved.
#include "golden_run.h"

#include "core/game_state.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "render/draw_list.h"
#include "render/figures.h"
#include "render/raycaster.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace bf::golden {
namespace {

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the golden runs, from cases.txt: one run a line, its name first.
std::vector<std::string> goldenNames()
{
    std::vector<std::string> names;
    std::istringstream lines(readText(std::filesystem::path(GOLDEN_DIR) / "cases.txt"));
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#')
            names.push_back(line.substr(0, line.find(' ')));
    return names;
}

class GoldenRun : public ::testing::TestWithParam<std::string> { };

TEST_P(GoldenRun, ReplaysFrameForFrameAsKept)
{
    const std::filesystem::path base = std::filesystem::path(GOLDEN_DIR) / GetParam();
    Recording recording;
    std::string problem;
    ASSERT_TRUE(readRecording(base.string() + ".rec", recording, problem)) << problem;
    const auto kept = parseFingerprints(readText(base.string() + ".frames"));
    ASSERT_TRUE(kept) << base << ".frames cannot be read";

    const GoldenResult result = replayGolden(recording);
    for (std::size_t i = 0; i < std::min(kept->size(), result.frames.size()); ++i) {
        const FrameFingerprint& want = (*kept)[i];
        const FrameFingerprint& got = result.frames[i];
        ASSERT_EQ(got, want) << GetParam() << ": frame " << want.frame << " differs first, in "
                             << (got.screen != want.screen ? "the screen" : "the state")
                             << (got.screen != want.screen && got.state != want.state ? " and the state" : "");
    }
    ASSERT_EQ(result.frames.size(), kept->size())
        << GetParam() << ": " << result.frames.size() << " frames played, " << kept->size() << " kept"
        << (result.stopped.empty() ? "" : "; the replay stopped: " + result.stopped);
    ASSERT_TRUE(result.stopped.empty()) << GetParam() << ": " << result.stopped;

    const auto keptEnd = nlohmann::ordered_json::parse(readText(base.string() + ".end.json"));
    const std::string differences = endStateDifferences(keptEnd, keptEndState(result.endState));
    EXPECT_TRUE(differences.empty()) << GetParam() << ": the end state differs from " << base.string() << ".end.json:\n"
                                     << differences;
}

// Every frame of the run drawn again from its own view and tables, on copies of the state, by the
// fast renderView and by the checked one: every word and depth the same, or both raising, with the
// checked call taking no fast path and the fast one taking fast rays wherever the eye allows; and
// the proof of the tables the game kept through its writes the one that proving them anew gives.
TEST_P(GoldenRun, EveryViewDrawsTheSameFastAndChecked)
{
    Recording recording;
    std::string problem;
    ASSERT_TRUE(readRecording((std::filesystem::path(GOLDEN_DIR) / GetParam()).string() + ".rec", recording, problem))
        << problem;
    HeadlessHost host;
    Machine machine(host);
    auto fast = std::make_unique<GameState>();
    auto checked = std::make_unique<GameState>();
    int frames = 0;
    int fastRays = 0;
    int differing = 0;
    const auto draw = [&](GameState& state, bool checkedForm, ViewPaths& paths) {
        try {
            paths = checkedForm ? renderViewChecked(state, machine, state.viewX, state.viewY, state.viewAngle)
                                : renderView(state, machine, state.viewX, state.viewY, state.viewAngle);
            return true;
        } catch (const RunError&) {
            return false;
        }
    };
    const GoldenResult result = replayGolden(recording, [&](const GameState& played) {
        ++frames;
        *fast = played;
        *checked = played;
        proveViewTables(*checked);
        proveFigureColours(*checked);
        EXPECT_TRUE(checked->viewProof == played.viewProof) << "frame " << frames << ": the kept proof differs";
        ViewPaths fastPaths;
        ViewPaths checkedPaths;
        const bool fastDrawn = draw(*fast, false, fastPaths);
        const bool checkedDrawn = draw(*checked, true, checkedPaths);
        EXPECT_EQ(fastDrawn, checkedDrawn) << "frame " << frames;
        if (fastDrawn && checkedDrawn) {
            EXPECT_EQ(checkedPaths.count(ViewPath::RayChecked), 160) << "frame " << frames;
            EXPECT_FALSE(checkedPaths.took(ViewPath::RayFast) || checkedPaths.took(ViewPath::FloorAlongRows))
                << "frame " << frames;
            EXPECT_EQ(fastPaths.count(ViewPath::RayFast) + fastPaths.count(ViewPath::RayChecked), 160);
            fastRays += fastPaths.count(ViewPath::RayFast);
        }
        const bool same =
            std::equal(fast->FrameBuffer.begin(), fast->FrameBuffer.end(), checked->FrameBuffer.begin()) &&
            std::equal(fast->DepthBuffer.begin(), fast->DepthBuffer.end(), checked->DepthBuffer.begin());
        if (!same && differing++ == 0)
            ADD_FAILURE() << GetParam() << ": frame " << frames << " is drawn otherwise fast than checked";
    });
    EXPECT_TRUE(result.stopped.empty()) << result.stopped;
    EXPECT_EQ(differing, 0) << "frames drawn otherwise, of " << frames;
    EXPECT_GT(fastRays, 150 * frames) << "fast rays over " << frames << " frames";
}

// Every frame's objects drawn again over its picture, on copies of the state, with the fast paths
// and without: every word and the draw list the same, the copy without them taking no fast figure
// and sorting every frame afresh, the one with them drawing more figures fast than there are frames.
TEST_P(GoldenRun, EveryFrameDrawsTheSameObjectsFastAndChecked)
{
    Recording recording;
    std::string problem;
    ASSERT_TRUE(readRecording((std::filesystem::path(GOLDEN_DIR) / GetParam()).string() + ".rec", recording, problem))
        << problem;
    auto fast = std::make_unique<GameState>();
    auto checked = std::make_unique<GameState>();
    int frames = 0;
    int fastFigures = 0;
    int differing = 0;
    const GoldenResult result = replayGolden(recording, [&](const GameState& played) {
        ++frames;
        *fast = played;
        *checked = played;
        checked->viewProof.fastPaths = false;
        const ObjectPaths fastPaths = drawObjects(*fast);
        const ObjectPaths checkedPaths = drawObjects(*checked);
        EXPECT_FALSE(checkedPaths.figures.took(FigurePath::Fast) || checkedPaths.sort.took(SortPath::LastOrder))
            << "frame " << frames;
        fastFigures += fastPaths.figures.count(FigurePath::Fast);
        const bool same =
            std::equal(fast->FrameBuffer.begin(), fast->FrameBuffer.end(), checked->FrameBuffer.begin()) &&
            std::equal(fast->DrawList.order.begin(), fast->DrawList.order.end(), checked->DrawList.order.begin());
        if (!same && differing++ == 0)
            ADD_FAILURE() << GetParam() << ": frame " << frames << "'s objects are drawn otherwise fast than checked";
    });
    EXPECT_TRUE(result.stopped.empty()) << result.stopped;
    EXPECT_EQ(differing, 0) << "frames drawn otherwise, of " << frames;
    EXPECT_GT(fastFigures, frames) << "fast figures over " << frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Kept, GoldenRun, ::testing::ValuesIn(goldenNames()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

using Json = nlohmann::ordered_json;

// "crc32:" and zlib's CRC-32 of the text, worked out here apart from the code under test.
std::string crcOfText(const std::string& text)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08lx",
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    return std::string("crc32:") + hex;
}

Json numbers(int count)
{
    Json array = Json::array();
    for (int i = 0; i < count; ++i)
        array.push_back(i * 3 + 1);
    return array;
}

TEST(KeptEndState, KeepsScalarsAndSmallFieldsAndEachTableAsItsCrc)
{
    struct Case {
        const char* name;
        Json value;
        std::optional<Json> kept;  // none: kept as the CRC of its compact text
    };
    const Case cases[] = {
        {"an integer", 48, 48},
        {"a single", 0.014750789850950241, 0.014750789850950241},
        {"a name", " plasma gun", " plasma gun"},
        {"a pair", Json{35, 300}, Json{35, 300}},
        {"eight numbers", numbers(8), numbers(8)},
        {"nine numbers", numbers(9), std::nullopt},
        {"a frame buffer", numbers(32000), std::nullopt},
        {"a grid of nine", Json{numbers(3), numbers(3), numbers(3)}, std::nullopt},
        {"a record table",
            Json{{{"health", 100}, {"x", 12.5}, {"y", 1.5}}, {{"health", 0}, {"x", 3.25}, {"y", 2.5}},
                {{"health", 7}, {"x", 4.0}, {"y", 3.5}}},
            std::nullopt},
        {"a table of arrays", Json{{"depth", {1.5, 2.5, 3.5, 4.5, 5.5}}, {"kind", {1, 2, 3, 4, 5}}}, std::nullopt},
        {"screen text", Json{" 70 fps   plasma gun ", "                "},
            Json{" 70 fps   plasma gun ", "                "}},
        {"a code page 437 character", Json{"\xdb"}, Json{"\xef\xbf\xbd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json kept = keptEndState(Json{{"frame", 600}, {"field", c.value}});
        EXPECT_EQ(kept["frame"], 600);
        EXPECT_EQ(kept["field"], c.kept ? *c.kept : Json(crcOfText(c.value.dump())));
        EXPECT_EQ(Json::parse(endStateText(kept)), kept);
    }
}

TEST(KeptEndState, FileHasOneKeyALine)
{
    const Json kept = keptEndState(Json{{"frame", 600}, {"weaponName", " plasma gun"}, {"FrameBuffer", numbers(9)}});
    EXPECT_EQ(endStateText(kept),
        "{\n\"frame\": 600,\n\"weaponName\": \" plasma gun\",\n\"FrameBuffer\": \"" + crcOfText(numbers(9).dump()) +
            "\"\n}\n");
}

TEST(EndStateDifferences, NameEachFieldThatDiffers)
{
    const Json played = {{"frame", 600}, {"health", 48}, {"ammo", {35, 300}}, {"FrameBuffer", numbers(32000)}};
    Json screenMoved = numbers(32000);
    screenMoved[12345] = 7;
    const std::string screenKept = crcOfText(numbers(32000).dump());
    const std::string screenNow = crcOfText(screenMoved.dump());
    ASSERT_NE(screenKept, screenNow);

    struct Case {
        const char* name;
        Json now;
        std::string message;
    };
    const Case cases[] = {
        {"the same", played, ""},
        {"a scalar and a table", {{"frame", 600}, {"health", 47}, {"ammo", {35, 300}}, {"FrameBuffer", screenMoved}},
            "health differs: 48 kept, 47 now\nFrameBuffer differs: \"" + screenKept + "\" kept, \"" + screenNow +
                "\" now\n"},
        {"a small array", {{"frame", 600}, {"health", 48}, {"ammo", {34, 300}}, {"FrameBuffer", numbers(32000)}},
            "ammo differs: [35,300] kept, [34,300] now\n"},
        {"a field gone", {{"frame", 600}, {"ammo", {35, 300}}, {"FrameBuffer", numbers(32000)}},
            "health differs: 48 kept, absent now\n"},
        {"a field new",
            {{"frame", 600}, {"health", 48}, {"ammo", {35, 300}}, {"FrameBuffer", numbers(32000)}, {"lives", 3}},
            "lives differs: not kept, 3 now\n"},
    };
    const Json kept = Json::parse(endStateText(keptEndState(played)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endStateDifferences(kept, keptEndState(c.now)), c.message);
    }
}

}  // namespace
}  // namespace bf::golden
