// Replays every golden run kept in tests/golden and compares each frame's fingerprint and the end
// state with what was kept beside it (scripts/update-golden writes them anew).
#include "golden_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// The first key of the end state whose value differs, for the failure message.
std::string firstDifference(const nlohmann::ordered_json& expected, const nlohmann::ordered_json& actual)
{
    for (const auto& [key, value] : expected.items())
        if (!actual.contains(key) || actual[key] != value)
            return key;
    for (const auto& [key, value] : actual.items())
        if (!expected.contains(key))
            return key + " (not kept)";
    return "";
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

    const auto endState = nlohmann::ordered_json::parse(readText(base.string() + ".end.json"));
    const auto played = asKept(result.endState);
    EXPECT_TRUE(played == endState) << GetParam() << ": the end state differs first in "
                                    << firstDifference(endState, played);
}

INSTANTIATE_TEST_SUITE_P(Kept, GoldenRun, ::testing::ValuesIn(goldenNames()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace bf::golden
