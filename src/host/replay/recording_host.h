// Recording and replay as hosts: a RecordingHost wraps the real host and writes down everything
// the game takes from it; a ReplayHost hands the game the same again. The game cannot tell either
// from the host it wraps.
#pragma once

#include "host/replay/recording.h"
#include "host/replay/recording_file.h"
#include "machine/host.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bf {

// Passes every service through to the host it wraps and writes each clock reading and each taking
// of keyboard bytes to the recording file, as the game consumes them. Complete frames are flushed
// to the file at least once a second, so a crash or a killed process leaves them behind; the file
// takes the path's place at the first flush (recording_file.h).
class RecordingHost : public Host {
public:
    // Records into a new file for path; null, with one line in problem, when it cannot be made.
    // mostRepeats: the equal readings and the empty askings a frame may hold, each; less than the
    // format's bound only in a test, which cannot wait for a quarter of a billion askings.
    static std::unique_ptr<RecordingHost> open(
        Host& inner, const std::string& path, std::string& problem, uint32_t mostRepeats = recording::MAX_REPEATS);
    // The same for a replay taken over after its frame `frames`: the file starts with the first
    // `frames` frames of `replayed`, recorded as they were, and goes on with what the game takes
    // from inner, so that it replays from the start through the taking over.
    static std::unique_ptr<RecordingHost> openAfter(
        Host& inner, const std::string& path, const Recording& replayed, int frames, std::string& problem);
    // A run that ends without endRun (an error) keeps the frames recorded if the file has taken
    // the path's place, and else leaves the path as it was.
    ~RecordingHost() override;

    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The wrapped host's reading as the machine takes it, made sound: what the game gets is what
    // is recorded, so that every recording replays.
    float clock() override;
    void tone(int frequency, int ticks) override;
    void present(const Screen& screen) override;
    void idle() override;
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

    // Frame `frame` is complete (call once a frame, after it is shown).
    void endFrame(int frame);
    // The run is over: the game ended, or it was stopped before. Closes the file.
    void endRun(bool gameEnded);

    // The recording stopped early: a write failed (the disk is full, say), or a frame asked for
    // more than a recording keeps. problem() says what; the game plays on unrecorded, and the
    // file keeps the frames before.
    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    RecordingHost(Host& inner, std::unique_ptr<RecordingFile> file, uint32_t mostRepeats);

    // count equal readings, or count takings of bytes (one taking when there are bytes).
    void recordReading(float reading, uint32_t count);
    void recordTaking(std::span<const uint8_t> bytes, uint32_t count);
    void repeat(uint32_t& run, uint32_t& inFrame, uint32_t count, const char* what);
    void writeRuns();
    void writeByte(uint8_t byte);
    void writeVarint(uint32_t value);
    void writeWord32(uint32_t value);
    void checkpoint();
    void flushFile();
    void stop(const std::string& problem);

    Host& inner_;
    std::unique_ptr<RecordingFile> file_;  // null once the recording is over
    uint32_t mostRepeats_;
    std::string problem_;

    std::vector<uint8_t> record_;     // the records since the last checkpoint, for its checksum
    std::vector<uint8_t> unwritten_;  // complete frames not yet handed to the file
    uint32_t clockBits_ = 0;
    bool hasClock_ = false;
    uint32_t clockRun_ = 0;   // readings equal to the last one, not yet written
    uint32_t noKeysRun_ = 0;  // askings that found no bytes, not yet written
    // Of the frame being recorded, at most mostRepeats_ each, so that no run's count can wrap.
    uint32_t clockRepeats_ = 0;
    uint32_t emptyAskings_ = 0;
    int frames_ = 0;  // complete frames recorded
    std::chrono::steady_clock::time_point lastFlush_;
};

// Why a replay cannot go on: the recording ends here (it was cut short), or the game asked for
// something other than what was recorded (it is not the game that made the recording).
class ReplayStop : public std::runtime_error {
public:
    enum class Reason { recordingEnds, diverged };
    ReplayStop(Reason reason, int frame, const std::string& what) :
        std::runtime_error(what), reason(reason), frame(frame)
    {
    }
    Reason reason;
    int frame;  // the frame in which it happened
};

// Hands the game a recording's clock readings and keyboard bytes in their order. The pictures,
// the tone and the idling go to the host it wraps (the headless one, for the text screen and the
// count of frames shown). Throws ReplayStop when the recording ends or no longer matches.
class ReplayHost : public Host {
public:
    ReplayHost(const Recording& recording, Host& inner);

    float clock() override;
    void tone(int frequency, int ticks) override;
    void present(const Screen& screen) override;
    void idle() override;
    std::size_t takeKeyBytes(std::span<uint8_t> bytes) override;

    // Frame `frame` is complete: every asking recorded for it must have been made.
    void endFrame(int frame);

    // Whether the recorded run was stopped with askings after its last complete frame: the start
    // of the end sequence, or of a frame (a window closed while the game waited for its tone),
    // that the stop cut off. A replay that goes on after that frame plays into them.
    bool stoppedAfterItsLastFrame() const;

    // The run is over, however it stopped; gameEnded when the game ended and its end sequence
    // ran to its end. Empty when the game's end is the recording's, else one line saying where
    // they differ. They match when every recorded asking was used and the game ended as the
    // recorded one did, or was stopped where it was: after the last complete frame of a run
    // stopped there (or of a file cut short), or, in a run stopped in the middle of its end or of
    // a frame, with the game asking for more at the same point. A replay stopped earlier, after a
    // frame the program chose, matches as long as the game has not ended by then.
    std::string endDifference(bool gameEnded) const;

private:
    const RecordedAsking& next(RecordedAsking::Kind kind);
    [[noreturn]] void diverged(const std::string& what) const;
    std::size_t askingsAfterLastFrame() const;

    const Recording& recording_;
    Host& inner_;
    std::size_t asking_ = 0;  // the asking being served
    uint32_t usedOfAsking_ = 0;
    int frame_ = 1;        // the frame being played
    bool ranOut_ = false;  // the game asked for more than a stopped or cut recording holds
};

}  // namespace bf
