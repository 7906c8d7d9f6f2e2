// Fuzzes replays: the input is a recording, its clock readings any bits at all, read as it is and
// again with its checksums put right. Every recording the reader takes is played through the
// whole game on a ReplayHost over the headless host, as brimfrost-run plays it, with the game's
// invariants checked after every frame, and its end checked against the recording's. Recorded
// again as it plays, a replay that ends as its recording did gives back the same askings.
//
// What the reader takes must be sound: every clock reading a time of day. A broken invariant, a
// RunError that escapes the game, a reading that is not sound, an end check that is not one line,
// a recording made of a matching replay that differs, or a sanitizer report stops the fuzzer.
// The play is bounded: MAX_FRAMES frames and MAX_HOST_CALLS calls on the host, so that a frame at
// the bound of empty askings (a quarter of a billion) takes no more than the rest.
#include "core/game_state.h"
#include "game/frame_loop.h"
#include "host/headless/headless_host.h"
#include "host/replay/recording.h"
#include "host/replay/recording_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "recording_checksums.h"
#include "support/invariants.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The golden runs play whole up to the loss (2067 frames); the win is cut.
constexpr int MAX_FRAMES = 2500;
constexpr long MAX_HOST_CALLS = 1'000'000;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "replay: %s\n", what.c_str());
    std::abort();
}

// The play went past its bounds.
struct Bounded { };

// Counts the calls on the host it passes them to, and stops the play past MAX_HOST_CALLS.
class CountingHost : public bf::Host {
public:
    explicit CountingHost(bf::Host& inner) : inner_(inner) { }

    float clock() override { return count(), inner_.clock(); }
    void tone(int frequency, int ticks) override { count(), inner_.tone(frequency, ticks); }
    void present(const bf::Screen& screen) override { count(), inner_.present(screen); }
    void idle() override { count(), inner_.idle(); }
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override { return count(), inner_.takeKeyBytes(bytes); }

private:
    void count()
    {
        if (++calls_ > MAX_HOST_CALLS)
            throw Bounded{};
    }

    bf::Host& inner_;
    long calls_ = 0;
};

// Plays the frames as the runner does, the invariants checked after each; `last` is the one
// frame it plays when set, the frame a stopped run was cut off in.
class Watch : public bf::FrameObserver {
public:
    Watch(bf::GameState& state, bf::ReplayHost& replay, bf::RecordingHost& recorder, int frames) :
        state_(state), replay_(replay), recorder_(recorder), frames_(frames)
    {
    }

    bool beforeFrame(int frame) override
    {
        if (frame > std::min(frames_, MAX_FRAMES) && !playOn_)
            return false;
        bf::test::markViewUndrawn(state_);
        return true;
    }

    void afterFrame(int frame) override
    {
        const std::string broken = bf::test::brokenInvariant(state_);
        if (!broken.empty())
            fail("after frame " + std::to_string(frame) + ": " + broken);
        completed_ = frame;
        replay_.endFrame(frame);
        recorder_.endFrame(frame);
    }

    void playOn() { playOn_ = true; }
    int completed() const { return completed_; }

private:
    bf::GameState& state_;
    bf::ReplayHost& replay_;
    bf::RecordingHost& recorder_;
    int frames_;
    bool playOn_ = false;
    int completed_ = 0;
};

// One run of askings as a recorder writes it: a reading and how many times in a row, a taking of
// keyboard bytes, or how many takings in a row found none.
struct Run {
    bool clock = false;
    uint32_t bits = 0;
    uint64_t count = 0;
    std::vector<uint8_t> keys;

    bool operator==(const Run&) const = default;
};

// The askings of a recording frame by frame (the end last), each frame's runs joined however the
// file split them.
std::vector<std::vector<Run>> runsByFrame(const bf::Recording& recording)
{
    std::vector<std::vector<Run>> frames;
    std::size_t begin = 0;
    for (std::size_t f = 0; f <= recording.frameEnds.size(); ++f) {
        const std::size_t end = f < recording.frameEnds.size() ? recording.frameEnds[f] : recording.askings.size();
        std::vector<Run> runs;
        for (std::size_t i = begin; i < end; ++i) {
            const bf::RecordedAsking& asking = recording.askings[i];
            Run run;
            run.clock = asking.kind == bf::RecordedAsking::Kind::clock;
            run.count = asking.count;
            if (run.clock)
                std::memcpy(&run.bits, &asking.clock, sizeof run.bits);
            else
                run.keys.assign(recording.keyBytes.begin() + asking.firstByte,
                    recording.keyBytes.begin() + asking.firstByte + asking.byteCount);
            Run* last = runs.empty() ? nullptr : &runs.back();
            if (last != nullptr && last->clock == run.clock && last->bits == run.bits && last->keys.empty() &&
                run.keys.empty())
                last->count += run.count;
            else
                runs.push_back(std::move(run));
        }
        frames.push_back(std::move(runs));
        begin = end;
    }
    return frames;
}

// Replays the recording the reader made of the input; a replay that ended as the recording did
// must have recorded what it played: the same frames, each asking the same.
void play(const bf::Recording& recording)
{
    for (const bf::RecordedAsking& asking : recording.askings)
        if (asking.kind == bf::RecordedAsking::Kind::clock && !bf::clockReadingIsSound(asking.clock))
            fail("the reader handed over a reading that is not sound");

    static const std::string again =
        (std::filesystem::temp_directory_path() / ("brimfrost-replay-fuzzer-" + std::to_string(::getpid()) + ".rec"))
            .string();
    // Removed however the play ends, after the recorder that may have put it in place.
    struct Removed {
        const std::string& path;
        ~Removed()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removed{again};
    bf::HeadlessHost headless;
    bf::ReplayHost replay(recording, headless);
    std::string problem;
    const std::unique_ptr<bf::RecordingHost> recorder = bf::RecordingHost::open(replay, again, problem);
    if (!recorder)
        fail("cannot record: " + problem);
    CountingHost counting(*recorder);
    bf::Machine machine(counting);
    auto state = std::make_unique<bf::GameState>();
    Watch watch(*state, replay, *recorder, recording.completeFrames());
    bf::GameProgress progress;
    try {
        progress = bf::runGame(*state, machine, watch);
        if (!progress.ended && progress.framesCompleted == recording.completeFrames() &&
            replay.stoppedAfterItsLastFrame()) {
            watch.playOn();
            bf::playFrames(*state, machine, watch, progress);
        }
    } catch (const bf::ReplayStop& stop) {
        if (stop.reason == bf::ReplayStop::Reason::diverged)
            return;
        // The recording ran out after its last frame: in the end, or in the frame a stop cut off.
        progress.framesCompleted = watch.completed();
        progress.ended = false;
    } catch (const Bounded&) {
        return;
    } catch (const bf::RunError& error) {
        fail(std::string("a RunError escaped the game: ") + error.what());
    }
    const std::string difference = replay.endDifference(progress.ended);
    if (difference.find('\n') != std::string::npos)
        fail("an end check of more than one line: " + difference);
    // A replay stopped at MAX_FRAMES, or one that does not end as its recording did, has not
    // recorded the same.
    if (progress.framesCompleted < recording.completeFrames() || !difference.empty())
        return;

    recorder->endRun(progress.ended);
    if (recorder->failed())
        fail(recorder->problem());
    bf::Recording recorded;
    if (!bf::readRecording(again, recorded, problem))
        fail("the replay's recording is refused: " + problem);
    if (recorded.completeFrames() != recording.completeFrames())
        fail("the replay's recording holds other frames");
    if (recording.ending != bf::Recording::Ending::cutShort && recorded.ending != recording.ending)
        fail("the replay's recording ends otherwise");
    const auto want = runsByFrame(recording);
    const auto got = runsByFrame(recorded);
    for (std::size_t f = 0; f < want.size(); ++f)
        if (want[f] != got[f])
            fail("the replay recorded frame " + std::to_string(f + 1) + " otherwise");
}

void check(std::span<const uint8_t> bytes)
{
    bf::Recording recording;
    std::string problem;
    if (bf::parseRecording(bytes, recording, problem))
        play(recording);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> input(data, size);
    check(input);
    if (size > bf::fuzz::RECORDING_HEADER_SIZE &&
        std::equal(bf::recording::MAGIC.begin(), bf::recording::MAGIC.end(), input.begin()))
        check(bf::fuzz::withChecksumsRight(input));
    return 0;
}
