#include "host/replay/recording.h"
#include "host/replay/recording_host.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace bf {
namespace {

// A host whose clock readings and key bytes are lists made up by the test.
class ListedHost : public Host {
public:
    std::deque<float> clocks;
    std::deque<std::vector<uint8_t>> keys;  // one entry an asking; empty for none

    float clock() override
    {
        const float reading = clocks.front();
        clocks.pop_front();
        return reading;
    }
    void tone(int, int) override { }
    void present(const Screen&) override { }
    void idle() override { }
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override
    {
        const std::vector<uint8_t> due = keys.front();
        keys.pop_front();
        std::copy(due.begin(), due.end(), bytes.begin());
        return due.size();
    }
};

// What a game asks of its host, in order: a clock reading (value) or a taking of keys.
struct Asking {
    bool isClock;
    float clock;
    std::vector<uint8_t> keys;
};
using Frame = std::vector<Asking>;

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = std::filesystem::temp_directory_path() /
            ("brimfrost-recording-test-" + std::to_string(::getpid()) + ".rec");
    }
    void TearDown() override { std::filesystem::remove(file_); }

    // Records the frames through a RecordingHost, ending the run as asked (or not at all).
    std::vector<uint8_t> record(const std::vector<Frame>& frames, std::optional<bool> gameEnded = true)
    {
        ListedHost inner;
        for (const Frame& frame : frames)
            for (const Asking& asking : frame)
                asking.isClock ? inner.clocks.push_back(asking.clock) : inner.keys.push_back(asking.keys);
        std::string problem;
        {
            auto host = RecordingHost::open(inner, file_.string(), problem);
            EXPECT_TRUE(host) << problem;
            int number = 0;
            for (const Frame& frame : frames) {
                for (const Asking& asking : frame) {
                    if (asking.isClock) {
                        EXPECT_EQ(host->clock(), asking.clock);
                    } else {
                        std::array<uint8_t, 16> taken{};
                        EXPECT_EQ(host->takeKeyBytes(taken), asking.keys.size());
                    }
                }
                host->endFrame(++number);
            }
            if (gameEnded)
                host->endRun(*gameEnded);
        }
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Replays the frames from a parsed recording and checks that each asking gets what was recorded.
    static void replay(const Recording& recording, const std::vector<Frame>& frames)
    {
        ListedHost unused;
        ReplayHost host(recording, unused);
        int number = 0;
        for (const Frame& frame : frames) {
            for (const Asking& asking : frame) {
                if (asking.isClock) {
                    // The very bits: -0 is not 0.
                    const float reading = host.clock();
                    EXPECT_EQ(std::memcmp(&reading, &asking.clock, sizeof reading), 0) << reading;
                } else {
                    std::array<uint8_t, 16> taken{};
                    const std::size_t count = host.takeKeyBytes(taken);
                    EXPECT_EQ(
                        std::vector<uint8_t>(taken.begin(), taken.begin() + static_cast<long>(count)), asking.keys);
                }
            }
            host.endFrame(++number);
        }
    }

    std::filesystem::path file_;
};

Asking clockAt(float value) { return {true, value, {}}; }
Asking keys(std::vector<uint8_t> bytes) { return {false, 0, std::move(bytes)}; }
Asking noKeys() { return {false, 0, {}}; }

// Runs of equal readings and empty askings, a reading equal to one before the keys, -0 beside 0.
const std::vector<Frame> SOME_FRAMES = {
    {keys({0x1C, 0x9C}), noKeys(), clockAt(36000.0f), clockAt(36000.0f), clockAt(36000.0f), noKeys(), noKeys()},
    {clockAt(36000.0f), keys({0xE0, 0x48}), clockAt(36000.0f), noKeys(), clockAt(0.0f), clockAt(-0.0f)},
    {clockAt(86399.99f), clockAt(0.01f), noKeys(), noKeys(), noKeys(), clockAt(0.01f)},
};

TEST_F(RecordingTest, WhatWasRecordedIsHandedBackInTheSameOrder)
{
    const std::vector<uint8_t> bytes = record(SOME_FRAMES);
    Recording recording;
    std::string problem;
    ASSERT_TRUE(parseRecording(bytes, recording, problem)) << problem;
    EXPECT_EQ(recording.completeFrames(), 3);
    EXPECT_EQ(recording.ending, Recording::Ending::gameEnded);
    replay(recording, SOME_FRAMES);
}

TEST_F(RecordingTest, AFileCutAnywhereKeepsTheFramesBeforeItsLastCheckpoint)
{
    const std::vector<uint8_t> whole = record(SOME_FRAMES, std::nullopt);
    int framesSoFar = 0;
    for (std::size_t size = 10; size <= whole.size(); ++size) {
        Recording recording;
        std::string problem;
        ASSERT_TRUE(parseRecording(std::span(whole).first(size), recording, problem)) << size << ": " << problem;
        EXPECT_EQ(recording.ending, Recording::Ending::cutShort);
        EXPECT_GE(recording.completeFrames(), framesSoFar) << size;
        framesSoFar = recording.completeFrames();
        replay(recording, {SOME_FRAMES.begin(), SOME_FRAMES.begin() + framesSoFar});
    }
    EXPECT_EQ(framesSoFar, 3);
}

TEST_F(RecordingTest, ForeignNewerAndDamagedFilesAreRefusedWithWhatIsWrong)
{
    const std::vector<uint8_t> good = record(SOME_FRAMES);
    const auto changed = [&](std::size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes.at(at) = value;
        return bytes;
    };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    const std::vector<uint8_t> header(good.begin(), good.begin() + 10);
    const auto withRecords = [&](std::vector<uint8_t> records) {
        std::vector<uint8_t> bytes = header;
        bytes.insert(bytes.end(), records.begin(), records.end());
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* problem;
    } cases[] = {
        {"empty", {}, "is empty"},
        {"foreign", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, "is not a Brimfrost recording"},
        {"magic cut", {0x89, 'B', 'F'}, "is not a Brimfrost recording"},
        {"no version", {good.begin(), good.begin() + 9}, "is cut short before its format version"},
        {"newer", changed(8, 2), "was recorded in format 2, newer than this Brimfrost reads (1)"},
        {"version 0", changed(8, 0), "has format version 0, which no Brimfrost writes"},
        {"checksum", changed(good.size() - 1, static_cast<uint8_t>(good.back() ^ 1)), "its checksum does not match"},
        {"unknown record", withRecords({0x7F}), "damaged in frame 1: a record of an unknown type"},
        {"repeat before a reading", withRecords({0x11, 1}), "damaged in frame 1: a record of an unknown type"},
        {"zero count", withRecords({0x21, 0}), "damaged in frame 1"},
        {"more keys than a host hands over", withRecords({0x20, 0x81, 0x20, 1, 2}), "damaged in frame 1"},
        {"frame out of order", withRecords({0x30, 2}), "damaged in frame 1"},
        {"varint too long", withRecords({0x21, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "damaged in frame 1"},
        {"bytes after the end", trailing, "has bytes after its end"},
    };
    for (const auto& c : cases) {
        Recording recording;
        std::string problem;
        EXPECT_FALSE(parseRecording(c.bytes, recording, problem)) << c.name;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << c.name;
    }
}

TEST_F(RecordingTest, AReplayStopsWhereTheGameNoLongerAsksWhatWasRecorded)
{
    Recording recording;
    std::string problem;
    ASSERT_TRUE(parseRecording(record(SOME_FRAMES), recording, problem)) << problem;
    ListedHost unused;
    std::array<uint8_t, 16> taken{};

    ReplayHost wrongKind(recording, unused);
    try {
        wrongKind.clock();
        FAIL() << "a clock reading where keys were taken was served";
    } catch (const ReplayStop& stop) {
        EXPECT_EQ(stop.reason, ReplayStop::Reason::diverged);
        EXPECT_EQ(stop.frame, 1);
    }

    ReplayHost tooFew(recording, unused);
    tooFew.takeKeyBytes(taken);
    EXPECT_THROW(tooFew.endFrame(1), ReplayStop);

    ReplayHost tooMany(recording, unused);
    for (const Asking& asking : SOME_FRAMES[0])
        asking.isClock ? (void)tooMany.clock() : (void)tooMany.takeKeyBytes(taken);
    EXPECT_THROW(tooMany.clock(), ReplayStop);  // frame 1 holds no more

    ReplayHost smallBuffer(recording, unused);
    std::array<uint8_t, 1> one{};
    EXPECT_THROW(smallBuffer.takeKeyBytes(one), ReplayStop);
}

TEST_F(RecordingTest, ARunStoppedInTheMiddleOfAWaitEndsItsReplayThere)
{
    // Stopped before its first frame was complete: what it holds is handed back, then it ends.
    ListedHost inner;
    inner.keys = {{}, {}, {}};
    std::string problem;
    {
        auto host = RecordingHost::open(inner, file_.string(), problem);
        ASSERT_TRUE(host) << problem;
        std::array<uint8_t, 16> taken{};
        for (int i = 0; i < 3; ++i)
            host->takeKeyBytes(taken);
        host->endRun(false);
    }
    Recording recording;
    ASSERT_TRUE(readRecording(file_.string(), recording, problem)) << problem;
    EXPECT_EQ(recording.ending, Recording::Ending::stopped);
    EXPECT_EQ(recording.completeFrames(), 0);
    ReplayHost host(recording, inner);
    std::array<uint8_t, 16> taken{};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.takeKeyBytes(taken), 0u);
    try {
        host.takeKeyBytes(taken);
        FAIL() << "an asking past the end was served";
    } catch (const ReplayStop& stop) {
        EXPECT_EQ(stop.reason, ReplayStop::Reason::recordingEnds);
    }
}

TEST_F(RecordingTest, ACutRecordingEndsItsReplayAfterTheLastCompleteFrame)
{
    std::vector<uint8_t> bytes = record(SOME_FRAMES, std::nullopt);
    bytes.resize(bytes.size() - 2);  // frame 3's checksum is cut
    Recording recording;
    std::string problem;
    ASSERT_TRUE(parseRecording(bytes, recording, problem)) << problem;
    ASSERT_EQ(recording.completeFrames(), 2);
    ListedHost unused;
    ReplayHost host(recording, unused);
    std::array<uint8_t, 16> taken{};
    for (int frame = 0; frame < 2; ++frame) {
        for (const Asking& asking : SOME_FRAMES[static_cast<std::size_t>(frame)])
            asking.isClock ? (void)host.clock() : (void)host.takeKeyBytes(taken);
        host.endFrame(frame + 1);
    }
    try {
        host.clock();
        FAIL() << "a reading past the end was served";
    } catch (const ReplayStop& stop) {
        EXPECT_EQ(stop.reason, ReplayStop::Reason::recordingEnds);
        EXPECT_EQ(stop.frame, 3);
    }
}

}  // namespace
}  // namespace bf
