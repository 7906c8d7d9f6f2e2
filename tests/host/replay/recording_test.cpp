#include "host/replay/recording.h"
#include "host/replay/recording_host.h"
#include "host/replay/replay_timeline.h"
#include "host/replay/takeover_host.h"
#include "support/case_name.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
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

    // Records the frames through a RecordingHost, ending the run as asked, or with no end: the file
    // of a run killed after its last frame, which is the whole file but for its end record.
    // `end` is what the run asks after its last frame.
    std::vector<uint8_t> record(
        const std::vector<Frame>& frames, std::optional<bool> gameEnded = true, const Frame& end = {})
    {
        ListedHost inner;
        for (const Frame& frame : frames)
            for (const Asking& asking : frame)
                asking.isClock ? inner.clocks.push_back(asking.clock) : inner.keys.push_back(asking.keys);
        for (const Asking& asking : end)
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
            ask(*host, end);
            host->endRun(gameEnded.value_or(false));
            EXPECT_FALSE(host->failed()) << host->problem();
        }
        std::vector<uint8_t> bytes = readBack();
        if (!gameEnded)
            bytes.resize(bytes.size() - END_RECORD_SIZE);
        return bytes;
    }

    // Asks the host what the frame asks, in order.
    static void ask(Host& host, const Frame& frame)
    {
        std::array<uint8_t, 16> taken{};
        for (const Asking& asking : frame)
            asking.isClock ? (void)host.clock() : (void)host.takeKeyBytes(taken);
    }

    std::vector<uint8_t> readBack() const
    {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // 31 E and the checksum.
    static constexpr std::size_t END_RECORD_SIZE = 6;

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

// Records written by hand, apart from the recorder: the header, a varint, a clock reading, and
// records sealed as one complete frame with their checksum.
const std::vector<uint8_t> HEADER = {0x89, 'B', 'F', 'R', 'E', 'C', '\r', '\n', 1, 0};

std::vector<uint8_t> withRecords(const std::vector<uint8_t>& records)
{
    std::vector<uint8_t> bytes = HEADER;
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

std::vector<uint8_t> varint(uint32_t value)
{
    std::vector<uint8_t> bytes;
    for (; value >= 0x80; value >>= 7)
        bytes.push_back(static_cast<uint8_t>(value | 0x80));
    bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

std::vector<uint8_t> clockRecord(uint32_t bits)
{
    return {0x10, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
        static_cast<uint8_t>(bits >> 24)};
}

uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::vector<uint8_t> repeated(uint8_t type, uint32_t count)
{
    std::vector<uint8_t> bytes = {type};
    const std::vector<uint8_t> number = varint(count);
    bytes.insert(bytes.end(), number.begin(), number.end());
    return bytes;
}

// The frames' records, each frame sealed with its number and checksum, after the header.
std::vector<uint8_t> sealed(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> bytes = HEADER;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        std::vector<uint8_t> records = frames[f];
        records.push_back(0x30);
        const std::vector<uint8_t> number = varint(static_cast<uint32_t>(f + 1));
        records.insert(records.end(), number.begin(), number.end());
        const auto crc = static_cast<uint32_t>(crc32(0L, records.data(), static_cast<uInt>(records.size())));
        for (int i = 0; i < 4; ++i)
            records.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        bytes.insert(bytes.end(), records.begin(), records.end());
    }
    return bytes;
}

template <class... Parts>
std::vector<uint8_t> joined(const Parts&... parts)
{
    std::vector<uint8_t> bytes;
    (bytes.insert(bytes.end(), parts.begin(), parts.end()), ...);
    return bytes;
}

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
    const std::vector<uint8_t> aReading = clockRecord(bitsOf(100.0f));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* problem;
    } cases[] = {
        {"empty", {}, "is empty"},
        {"foreign", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0},
            "is not a Brimfrost recording: it begins \"PK\\x03\\x04\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\""},
        {"terminal codes", {0x1B, ']', '0', ';', 'X', 0x07, '\n'},
            "is not a Brimfrost recording: it begins \"\\x1B]0;X\\x07\\x0A\""},
        {"magic cut", {0x89, 'B', 'F'}, "is cut short in its signature"},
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
        {"a reading that is not a number", withRecords(clockRecord(0x7FC00000)), "damaged in frame 1: a clock reading"},
        {"a reading in frame 2", joined(sealed({aReading}), clockRecord(0xFFC00001)), "damaged in frame 2: a clock"},
        {"an infinite reading", withRecords(clockRecord(0x7F800000)), "that is not a time of day (0 to 86400"},
        {"a reading before midnight", withRecords(clockRecord(bitsOf(-1.0f))), "that is not a time of day"},
        {"a reading past the day", withRecords(clockRecord(bitsOf(86400.0f) + 1)), "that is not a time of day"},
        {"the longest wait", withRecords({0x21, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
            "damaged in frame 1: more than 268435456 askings that found no keyboard byte"},
        {"empty askings past the bound", withRecords(joined(repeated(0x21, 1U << 27), repeated(0x21, (1U << 27) + 1))),
            "damaged in frame 1: more than 268435456 askings that found no keyboard byte"},
        {"equal readings past the bound",
            joined(sealed({aReading}), aReading, repeated(0x11, 1U << 28), repeated(0x21, 1), repeated(0x11, 1)),
            "damaged in frame 2: more than 268435456 equal clock readings"},
    };
    for (const auto& c : cases) {
        Recording recording;
        std::string problem;
        EXPECT_FALSE(parseRecording(c.bytes, recording, problem)) << c.name;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        EXPECT_TRUE(std::all_of(problem.begin(), problem.end(), [](char b) { return b >= 0x20 && b < 0x7F; }))
            << c.name;
    }
}

TEST_F(RecordingTest, EveryPrefixOfTheSignatureIsCutShort)
{
    for (std::size_t size = 1; size < HEADER.size(); ++size) {
        Recording recording;
        std::string problem;
        EXPECT_FALSE(parseRecording(std::span(HEADER).first(size), recording, problem)) << size;
        EXPECT_EQ(problem, size < 8 ? "is cut short in its signature" : "is cut short before its format version");
    }
}

// Every sound reading is kept to the bit, and a frame holds as many equal readings and empty
// askings as the bound allows, every frame anew.
TEST_F(RecordingTest, ReadingsOfTheWholeDayAndFramesAtTheBoundAreRead)
{
    const std::vector<float> readings = {0.0f, -0.0f, 1e-45f, 43200.5f, 86399.99f, 86400.0f};
    std::vector<uint8_t> first;
    for (const float reading : readings)
        first = joined(first, clockRecord(bitsOf(reading)));
    const std::vector<uint8_t> atTheBound =
        joined(repeated(0x11, 1U << 27), repeated(0x21, recording::MAX_REPEATS), repeated(0x11, 1U << 27));
    Recording recording;
    std::string problem;
    ASSERT_TRUE(parseRecording(sealed({joined(first, atTheBound), atTheBound}), recording, problem)) << problem;
    ASSERT_EQ(recording.completeFrames(), 2);
    ListedHost unused;
    ReplayHost host(recording, unused);
    for (const float reading : readings) {
        const float replayed = host.clock();
        EXPECT_EQ(bitsOf(replayed), bitsOf(reading));
    }
}

// Whatever the wrapped host reads, the recording keeps the reading the machine makes of it, the
// one the game gets: so a recording from any host replays.
TEST_F(RecordingTest, TheRecorderKeepsTheSoundReadingTheGameGets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::vector<float> read = {nan, infinity, -infinity, -3.0f, 1e9f, 86400.0f, 12.5f, -nan};
    ListedHost inner;
    inner.clocks = {read.begin(), read.end()};
    std::string problem;
    std::vector<float> got;
    {
        auto host = RecordingHost::open(inner, file_.string(), problem);
        ASSERT_TRUE(host) << problem;
        for (std::size_t i = 0; i < read.size(); ++i)
            got.push_back(host->clock());
        host->endFrame(1);
        host->endRun(false);
    }
    std::vector<float> sound;
    for (const float reading : read)
        sound.push_back(soundClockReading(reading));
    EXPECT_EQ(got, sound);
    EXPECT_EQ(sound, (std::vector<float>{0.0f, 86400.0f, 0.0f, 0.0f, 86400.0f, 86400.0f, 12.5f, 0.0f}));
    Recording recording;
    ASSERT_TRUE(readRecording(file_.string(), recording, problem)) << problem;
    replay(recording,
        {{clockAt(0.0f), clockAt(86400.0f), clockAt(0.0f), clockAt(0.0f), clockAt(86400.0f), clockAt(86400.0f),
            clockAt(12.5f), clockAt(0.0f)}});
}

// A clock that stands still, reading after reading.
class StillHost : public ListedHost {
public:
    float clock() override { return 600.0f; }
};

// A frame may hold the bound's equal readings and empty askings; one more, and the recording ends
// before that frame, where a replay would refuse it, rather than let a run's count wrap (its
// 32 bits once wrote 2^32 + 3 readings as 3). The game plays on. The bound is the format's
// (RecordingTest.ReadingsOfTheWholeDayAndFramesAtTheBoundAreRead) in every program; here it is
// made small, as a quarter of a billion askings take seconds.
TEST_F(RecordingTest, AFrameAskingMoreThanARecordingKeepsEndsTheRecording)
{
    constexpr uint32_t BOUND = 1000;
    std::array<uint8_t, 16> taken{};
    StillHost inner;
    inner.keys.assign(2 * BOUND + 2, {});
    std::string problem;
    {
        auto host = RecordingHost::open(inner, file_.string(), problem, BOUND);
        ASSERT_TRUE(host) << problem;
        for (uint32_t i = 0; i <= BOUND; ++i)
            host->clock();
        for (uint32_t i = 0; i < BOUND; ++i)
            host->takeKeyBytes(taken);
        host->endFrame(1);
        host->endRun(false);
        EXPECT_FALSE(host->failed()) << host->problem();
    }
    Recording recording;
    ASSERT_TRUE(readRecording(file_.string(), recording, problem)) << problem;
    ASSERT_EQ(recording.askings.size(), 3u);
    EXPECT_EQ(recording.askings[1].count, BOUND);
    EXPECT_EQ(recording.askings[2].count, BOUND);
    const std::vector<uint8_t> whole = readBack();

    const struct {
        const char* name;
        bool clock;
        const char* what;
    } cases[] = {
        {"equal readings", true, "equal clock readings"},
        {"empty askings", false, "askings that found no keyboard byte"},
    };
    for (const auto& c : cases) {
        inner.keys.assign(2 * BOUND + 2, {});
        auto host = RecordingHost::open(inner, file_.string(), problem, BOUND);
        ASSERT_TRUE(host) << problem;
        host->clock();
        host->endFrame(1);
        for (uint32_t i = 0; i <= BOUND; ++i)
            c.clock ? (void)host->clock() : (void)host->takeKeyBytes(taken);
        EXPECT_TRUE(host->failed()) << c.name;
        EXPECT_EQ(host->clock(), 600.0f) << c.name;
        host->endFrame(2);
        host->endRun(false);
        EXPECT_EQ(host->problem(),
            file_.string() + ": frame 2 asks for more than 1000 " + c.what +
                ", more than a recording keeps; it ends before that frame");
        host.reset();
        // Stopped before its first flush, the recording has not taken the path's place.
        EXPECT_EQ(readBack(), whole) << c.name;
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

// What an end sequence asks: its picture's keys, then clock readings.
const Frame END_ASKINGS = {noKeys(), clockAt(37000.0f), clockAt(37000.0f), clockAt(37000.5f)};

// At the end of a replay the host says whether the game ended as the recording did, or stopped
// where it was stopped, having used every recorded asking.
TEST_F(RecordingTest, TheEndOfAReplayIsCheckedAgainstTheRecordedEnd)
{
    enum class Kind { ended, stoppedInItsEnd, stoppedBetweenFrames, cut };
    const struct {
        const char* name;
        Kind recorded;
        int frames;            // played
        std::size_t endAsked;  // of END_ASKINGS
        bool askedMore;        // past the recording's end: it runs out
        bool gameEnded;
        const char* difference;
    } cases[] = {
        {"ended as recorded", Kind::ended, 3, 4, false, true, ""},
        {"played on where it ended", Kind::ended, 3, 0, false, false,
            "the game played on after frame 3, where the recorded game ended"},
        {"its end asked less", Kind::ended, 3, 2, false, true,
            "the game asked less of the host after frame 3 than was recorded"},
        {"ended before the recorded game", Kind::ended, 2, 0, false, true,
            "the game ended in frame 2, where the recorded game played on to frame 3"},
        {"stopped by the program", Kind::ended, 2, 0, false, false, ""},
        {"stopped in its end as recorded", Kind::stoppedInItsEnd, 3, 4, true, false, ""},
        {"its end ran where it was stopped", Kind::stoppedInItsEnd, 3, 4, false, true,
            "the game ended in frame 3, where the recorded run was stopped"},
        {"stopped between frames as recorded", Kind::stoppedBetweenFrames, 3, 0, false, false, ""},
        {"ended where the recorded game went on", Kind::stoppedBetweenFrames, 3, 0, true, false,
            "the game ended in frame 3, where the recorded game went on"},
        {"cut short", Kind::cut, 3, 0, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool withEnd = c.recorded == Kind::ended || c.recorded == Kind::stoppedInItsEnd;
        std::optional<bool> ending = c.recorded == Kind::ended;
        if (c.recorded == Kind::cut)
            ending = std::nullopt;
        Recording recording;
        std::string problem;
        ASSERT_TRUE(parseRecording(record(SOME_FRAMES, ending, withEnd ? END_ASKINGS : Frame{}), recording, problem))
            << problem;
        ListedHost unused;
        ReplayHost host(recording, unused);
        EXPECT_EQ(host.stoppedAfterItsLastFrame(), c.recorded == Kind::stoppedInItsEnd);
        for (int frame = 0; frame < c.frames; ++frame) {
            ask(host, SOME_FRAMES[static_cast<std::size_t>(frame)]);
            host.endFrame(frame + 1);
        }
        ask(host, {END_ASKINGS.begin(), END_ASKINGS.begin() + static_cast<long>(c.endAsked)});
        if (c.askedMore) {
            std::array<uint8_t, 16> taken{};
            EXPECT_THROW(host.takeKeyBytes(taken), ReplayStop);
        }
        EXPECT_EQ(host.endDifference(c.gameEnded), c.difference);
    }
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

// Frames that go on where a replay is taken over: the first reading equal to the replayed run's
// last (0.01), so that a run of equal readings reaches across, and runs of empty askings.
const std::vector<Frame> LIVE_FRAMES = {
    {clockAt(0.01f), noKeys(), noKeys(), keys({0x48}), clockAt(0.02f)},
    {noKeys(), clockAt(0.02f), clockAt(0.02f), keys({0xC8, 0x1D})},
};

// Taken over after frame N, the file is the very one a game asking the replayed frames and then
// the live ones would have recorded, so it replays from the start through the taking over.
TEST_F(RecordingTest, ARecordingTakenOverHoldsTheReplayedFramesThenTheLiveOnes)
{
    Recording replayed;
    std::string problem;
    ASSERT_TRUE(parseRecording(record(SOME_FRAMES), replayed, problem)) << problem;
    for (int frames = 0; frames <= replayed.completeFrames(); ++frames) {
        std::vector<Frame> whole(SOME_FRAMES.begin(), SOME_FRAMES.begin() + frames);
        whole.insert(whole.end(), LIVE_FRAMES.begin(), LIVE_FRAMES.end());
        const std::vector<uint8_t> expected = record(whole);

        ListedHost live;
        for (const Frame& frame : LIVE_FRAMES)
            for (const Asking& asking : frame)
                asking.isClock ? live.clocks.push_back(asking.clock) : live.keys.push_back(asking.keys);
        {
            auto host = RecordingHost::openAfter(live, file_.string(), replayed, frames, problem);
            ASSERT_TRUE(host) << problem;
            // The replayed frames are in the file before the first live one is complete.
            Recording soFar;
            ASSERT_TRUE(readRecording(file_.string(), soFar, problem)) << problem;
            EXPECT_EQ(soFar.completeFrames(), frames);
            int number = frames;
            for (const Frame& frame : LIVE_FRAMES) {
                ask(*host, frame);
                host->endFrame(++number);
            }
            host->endRun(true);
            EXPECT_FALSE(host->failed()) << host->problem();
        }
        EXPECT_EQ(readBack(), expected) << "taken over after frame " << frames;
    }
}

struct TakeOverCase {
    const char* name;
    float lastReplayed;
    std::vector<float> live;  // the live clock at the taking over, then as the game reads it
    std::vector<float> seen;  // what the game reads
};

class TakeOverClockTest : public ::testing::TestWithParam<TakeOverCase> { };

TEST_P(TakeOverClockTest, GoesOnFromTheLastReplayedReading)
{
    const TakeOverCase& c = GetParam();
    ListedHost live;
    live.clocks.assign(c.live.begin(), c.live.end());
    TakeOverHost host(live, c.lastReplayed, {});
    for (const float seen : c.seen)
        EXPECT_FLOAT_EQ(host.clock(), seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, TakeOverClockTest,
    ::testing::Values(TakeOverCase{"LiveMoves", 36000.5f, {50000.0f, 50000.0f, 50001.25f}, {36000.5f, 36001.75f}},
        TakeOverCase{"LivePastMidnight", 36000.0f, {86399.5f, 0.5f}, {36001.0f}},
        TakeOverCase{"ReplayPastMidnight", 86399.5f, {1000.0f, 1001.0f}, {0.5f}},
        TakeOverCase{"LiveUnsound", 100.0f, {-5.0f, 2.0f}, {102.0f}}),
    test::CaseName());

// The game first lets go of what the replayed game held, then hears the player's keys, however
// few bytes it takes at once.
TEST(TakeOverHostTest, TheReleasesComeBeforeThePlayersKeys)
{
    ListedHost live;
    live.clocks = {36000.0f};
    live.keys = {{0x48}, {}};
    TakeOverHost host(live, 100.0f, {0xC8, 0x9D, 0x81});
    std::array<uint8_t, 2> two{};
    ASSERT_EQ(host.takeKeyBytes(two), 2u);
    EXPECT_EQ(two, (std::array<uint8_t, 2>{0xC8, 0x9D}));
    ASSERT_EQ(host.takeKeyBytes(two), 1u);
    EXPECT_EQ(two[0], 0x81);
    ASSERT_EQ(host.takeKeyBytes(two), 1u);
    EXPECT_EQ(two[0], 0x48);
    EXPECT_EQ(host.takeKeyBytes(two), 0u);
}

// A recording made by hand: each frame its askings (clock readings as numbers, NaN for a taking
// of keys).
Recording madeOf(const std::vector<std::vector<float>>& frames)
{
    Recording recording;
    for (const std::vector<float>& frame : frames) {
        for (const float reading : frame)
            recording.askings.push_back(
                std::isnan(reading) ? RecordedAsking::taking(1) : RecordedAsking::reading(reading, 1));
        recording.frameEnds.push_back(recording.askings.size());
    }
    return recording;
}

constexpr float KEYS_TAKEN = std::numeric_limits<float>::quiet_NaN();

struct TimelineCase {
    const char* name;
    std::vector<std::vector<float>> frames;
    std::vector<double> seconds;  // of each frame
};

class ReplayTimelineTest : public ::testing::TestWithParam<TimelineCase> { };

TEST_P(ReplayTimelineTest, FramesStandAtTheirLastReading)
{
    const TimelineCase& c = GetParam();
    const ReplayTimeline timeline(madeOf(c.frames));
    ASSERT_EQ(timeline.frames(), static_cast<int>(c.seconds.size()));
    EXPECT_EQ(timeline.secondsAt(0), 0.0);
    for (std::size_t f = 0; f < c.seconds.size(); ++f)
        EXPECT_NEAR(timeline.secondsAt(static_cast<int>(f) + 1), c.seconds[f], 1e-3) << "frame " << f + 1;
    EXPECT_EQ(timeline.length(), timeline.secondsAt(timeline.frames()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayTimelineTest,
    ::testing::Values(TimelineCase{"Plain", {{36000.0f, 36000.0f}, {36000.5f}, {36001.0f, 36002.0f}}, {0, 0.5, 2}},
        // The title asks only for keys; a frame without a reading stands where the one before did.
        TimelineCase{"FramesWithoutReadings", {{KEYS_TAKEN, KEYS_TAKEN}, {100.0f, KEYS_TAKEN}, {KEYS_TAKEN}, {101.0f}},
            {0, 0, 0, 1}},
        TimelineCase{"PastMidnight", {{86399.0f}, {86399.75f}, {0.25f}, {1.25f}}, {0, 0.75, 1.25, 2.25}},
        // A clock that steps back (a recording made by hand) never moves a frame back.
        TimelineCase{"ReadingsBack", {{500.0f}, {501.0f}, {500.5f}, {502.0f}}, {0, 1, 1, 2}}),
    test::CaseName());

TEST(ReplayTimelineSeekTest, SeekingFindsTheFrameSoManySecondsAway)
{
    // Frame f at (f - 1) / 4 seconds: 0, 0.25, ..., 2.5 at frame 11.
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < 11; ++f)
        frames.push_back({36000.0f + 0.25f * static_cast<float>(f)});
    const ReplayTimeline timeline(madeOf(frames));
    struct Seek {
        int from;
        double seconds;
        int to;
    };
    for (const Seek& seek : {Seek{1, 1.0, 5}, Seek{1, 0.9, 5}, Seek{5, -1.0, 1}, Seek{6, -0.9, 2}, Seek{3, -5.0, 1},
             Seek{8, 5.0, 11}, Seek{11, 5.0, 11}, Seek{11, -5.0, 1}})
        EXPECT_EQ(timeline.frameAfter(seek.from, seek.seconds), seek.to) << seek.from << " by " << seek.seconds;
    EXPECT_EQ(ReplayTimeline(Recording{}).frameAfter(0, 5.0), 0);
}

}  // namespace
}  // namespace bf
