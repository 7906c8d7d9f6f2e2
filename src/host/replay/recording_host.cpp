#include "host/replay/recording_host.h"

#include "host/files/input_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bf {

using namespace recording;

namespace {

constexpr auto FLUSH_INTERVAL = std::chrono::seconds(1);

uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

std::unique_ptr<RecordingHost> RecordingHost::open(
    Host& inner, const std::string& path, std::string& problem, uint32_t mostRepeats)
{
    std::unique_ptr<RecordingFile> file = RecordingFile::open(path, problem);
    if (!file)
        return nullptr;
    auto host =
        std::unique_ptr<RecordingHost>(new RecordingHost(inner, std::move(file), std::min(mostRepeats, MAX_REPEATS)));
    for (const uint8_t byte : MAGIC)
        host->writeByte(byte);
    host->writeByte(FORMAT_VERSION & 0xFF);
    host->writeByte(FORMAT_VERSION >> 8);
    // The header is not part of the first frame's checksum. It is written at once, so that a
    // file that takes nothing says so before the game starts.
    if (!host->file_->write(host->record_, problem))
        return nullptr;
    host->record_.clear();
    return host;
}

std::unique_ptr<RecordingHost> RecordingHost::openAfter(
    Host& inner, const std::string& path, const Recording& replayed, int frames, std::string& problem)
{
    std::unique_ptr<RecordingHost> host = open(inner, path, problem);
    if (!host)
        return nullptr;
    const std::span<const uint8_t> keyBytes = replayed.keyBytes;
    std::size_t at = 0;
    for (int frame = 1; frame <= std::min(frames, replayed.completeFrames()); ++frame) {
        for (; at < replayed.frameEnds[static_cast<std::size_t>(frame - 1)]; ++at) {
            const RecordedAsking& asking = replayed.askings[at];
            if (asking.kind == RecordedAsking::Kind::clock)
                host->recordReading(asking.clock, asking.count);
            else
                host->recordTaking(keyBytes.subspan(asking.firstByte, asking.byteCount), asking.count);
        }
        host->endFrame(frame);
    }
    // The replayed frames are the file's at once: a game taken over and killed keeps them.
    if (host->file_)
        host->flushFile();
    if (host->failed()) {
        problem = host->problem();
        return nullptr;
    }
    return host;
}

RecordingHost::RecordingHost(Host& inner, std::unique_ptr<RecordingFile> file, uint32_t mostRepeats) :
    inner_(inner), file_(std::move(file)), mostRepeats_(mostRepeats), lastFlush_(std::chrono::steady_clock::now())
{
}

RecordingHost::~RecordingHost()
{
    if (file_)
        stop(problem_);
}

float RecordingHost::clock()
{
    const float reading = soundClockReading(inner_.clock());
    recordReading(reading, 1);
    return reading;
}

void RecordingHost::tone(int frequency, int ticks) { inner_.tone(frequency, ticks); }

void RecordingHost::present(const Screen& screen) { inner_.present(screen); }

void RecordingHost::idle() { inner_.idle(); }

std::size_t RecordingHost::takeKeyBytes(std::span<uint8_t> bytes)
{
    const std::size_t count = inner_.takeKeyBytes(bytes.first(std::min<std::size_t>(bytes.size(), MAX_KEY_BYTES)));
    recordTaking(bytes.first(count), 1);
    return count;
}

void RecordingHost::recordReading(float reading, uint32_t count)
{
    if (!file_)
        return;
    const uint32_t bits = bitsOf(reading);
    if (!hasClock_ || bits != clockBits_) {
        writeRuns();
        writeByte(CLOCK);
        writeWord32(bits);
        clockBits_ = bits;
        hasClock_ = true;
        --count;
    } else if (noKeysRun_ > 0) {
        writeRuns();
    }
    if (count > 0)
        repeat(clockRun_, clockRepeats_, count, " equal clock readings");
}

void RecordingHost::recordTaking(std::span<const uint8_t> bytes, uint32_t count)
{
    if (!file_)
        return;
    if (bytes.empty()) {
        if (clockRun_ > 0)
            writeRuns();
        repeat(noKeysRun_, emptyAskings_, count, " askings that found no keyboard byte");
        return;
    }
    writeRuns();
    writeByte(KEYS);
    writeVarint(static_cast<uint32_t>(bytes.size()));
    for (const uint8_t byte : bytes)
        writeByte(byte);
}

void RecordingHost::endFrame(int frame)
{
    if (!file_)
        return;
    writeRuns();
    writeByte(FRAME);
    writeVarint(static_cast<uint32_t>(frame));
    checkpoint();
    frames_ = frame;
    if (std::chrono::steady_clock::now() - lastFlush_ >= FLUSH_INTERVAL)
        flushFile();
}

void RecordingHost::endRun(bool gameEnded)
{
    if (!file_)
        return;
    writeRuns();
    writeByte(END);
    writeByte(gameEnded ? GAME_ENDED : STOPPED);
    checkpoint();
    file_->close(unwritten_, problem_);
    file_.reset();
}

// count more of a run of equal readings or of empty askings. A frame asking for more than a
// recording keeps ends the recording before it, where a replay would refuse it.
void RecordingHost::repeat(uint32_t& run, uint32_t& inFrame, uint32_t count, const char* what)
{
    static_assert(MAX_REPEATS < UINT32_MAX, "a run's count must not wrap");
    if (count > mostRepeats_ - inFrame) {
        stop(escapedInput(file_->path()) + ": frame " + std::to_string(frames_ + 1) + " asks for more than " +
            std::to_string(mostRepeats_) + what + ", more than a recording keeps; it ends before that frame");
        return;
    }
    run += count;
    inFrame += count;
}

// The runs of equal readings and of empty askings are counted as they come and written when
// something else breaks them; only one of the two is ever open.
void RecordingHost::writeRuns()
{
    if (clockRun_ > 0) {
        writeByte(CLOCK_AGAIN);
        writeVarint(clockRun_);
        clockRun_ = 0;
    }
    if (noKeysRun_ > 0) {
        writeByte(NO_KEYS);
        writeVarint(noKeysRun_);
        noKeysRun_ = 0;
    }
}

void RecordingHost::writeByte(uint8_t byte) { record_.push_back(byte); }

void RecordingHost::writeVarint(uint32_t value)
{
    while (value >= 0x80) {
        writeByte(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    writeByte(static_cast<uint8_t>(value));
}

void RecordingHost::writeWord32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        writeByte(static_cast<uint8_t>(value >> (8 * i)));
}

// Seals the records since the last checkpoint with their checksum: a complete frame, or the end.
void RecordingHost::checkpoint()
{
    const auto crc = static_cast<uint32_t>(crc32(0L, record_.data(), static_cast<uInt>(record_.size())));
    writeWord32(crc);
    unwritten_.insert(unwritten_.end(), record_.begin(), record_.end());
    record_.clear();
    clockRepeats_ = 0;
    emptyAskings_ = 0;
}

void RecordingHost::flushFile()
{
    lastFlush_ = std::chrono::steady_clock::now();
    if (!file_->flush(unwritten_, problem_))
        file_.reset();
    unwritten_.clear();
}

// Ends the recording before the frame under way: the complete frames go to a file that has taken
// the path's place; one that has not is removed, leaving the path as it was.
void RecordingHost::stop(const std::string& problem)
{
    problem_ = problem;
    if (file_->placed()) {
        std::string ignored;
        file_->write(unwritten_, ignored);
    }
    unwritten_.clear();
    file_.reset();
}

ReplayHost::ReplayHost(const Recording& recording, Host& inner) : recording_(recording), inner_(inner) { }

float ReplayHost::clock()
{
    const RecordedAsking& asking = next(RecordedAsking::Kind::clock);
    if (++usedOfAsking_ == asking.count) {
        ++asking_;
        usedOfAsking_ = 0;
    }
    return asking.clock;
}

void ReplayHost::tone(int frequency, int ticks) { inner_.tone(frequency, ticks); }

void ReplayHost::present(const Screen& screen) { inner_.present(screen); }

void ReplayHost::idle() { inner_.idle(); }

std::size_t ReplayHost::takeKeyBytes(std::span<uint8_t> bytes)
{
    const RecordedAsking& asking = next(RecordedAsking::Kind::keys);
    if (asking.byteCount > bytes.size())
        diverged("takes fewer keyboard bytes at once than were recorded");
    for (uint32_t i = 0; i < asking.byteCount; ++i)
        bytes[i] = recording_.keyBytes[asking.firstByte + i];
    if (++usedOfAsking_ == asking.count) {
        ++asking_;
        usedOfAsking_ = 0;
    }
    return asking.byteCount;
}

void ReplayHost::endFrame(int frame)
{
    frame_ = frame;
    if (frame > recording_.completeFrames())
        diverged("plays on past the recording's last frame");
    if (asking_ != recording_.frameEnds[static_cast<std::size_t>(frame - 1)] || usedOfAsking_ != 0)
        diverged("asked less of the host than was recorded");
    frame_ = frame + 1;
}

// The next asking, which must be of the kind the game asks for, and within the frame being played
// (or, after the last frame, within what the recording holds of the end).
const RecordedAsking& ReplayHost::next(RecordedAsking::Kind kind)
{
    const int frames = recording_.completeFrames();
    const std::size_t limit =
        frame_ <= frames ? recording_.frameEnds[static_cast<std::size_t>(frame_ - 1)] : recording_.askings.size();
    if (asking_ >= limit) {
        // After the last complete frame, a recording cut short or stopped (a window closed in the
        // middle of a wait, say) simply ends; only one whose game ended holds all of what follows.
        if (frame_ > frames && recording_.ending != Recording::Ending::gameEnded) {
            ranOut_ = true;
            throw ReplayStop(ReplayStop::Reason::recordingEnds, frame_, "the recording ends here");
        }
        diverged(frame_ > frames ? "asks for more than the recording holds" : "asks for more than was recorded");
    }
    const RecordedAsking& asking = recording_.askings[asking_];
    if (asking.kind != kind)
        diverged(kind == RecordedAsking::Kind::clock ? "reads the clock where keyboard bytes were taken"
                                                     : "takes keyboard bytes where the clock was read");
    return asking;
}

std::size_t ReplayHost::askingsAfterLastFrame() const
{
    const int frames = recording_.completeFrames();
    return recording_.askings.size() - (frames == 0 ? 0 : recording_.frameEnds.back());
}

bool ReplayHost::stoppedAfterItsLastFrame() const
{
    return recording_.ending == Recording::Ending::stopped && askingsAfterLastFrame() > 0;
}

std::string ReplayHost::endDifference(bool gameEnded) const
{
    const int played = frame_ - 1;
    const int frames = recording_.completeFrames();
    const std::string after = " after frame " + std::to_string(played);
    const bool recordedEnd = recording_.ending == Recording::Ending::gameEnded;
    if (played < frames) {
        if (gameEnded)
            return "the game ended in frame " + std::to_string(played) +
                ", where the recorded game played on to frame " + std::to_string(frames);
        return "";
    }
    if (ranOut_) {
        // A run stopped between frames asked nothing after its last: its game went on, where an
        // ended game's end sequence asks at once.
        if (recording_.ending == Recording::Ending::stopped && frames > 0 && askingsAfterLastFrame() == 0)
            return "the game ended in frame " + std::to_string(played) + ", where the recorded game went on";
        return "";
    }
    if (gameEnded && !recordedEnd)
        return "the game ended in frame " + std::to_string(played) + ", where the recorded run was stopped";
    if (!gameEnded && recordedEnd)
        return "the game played on" + after + ", where the recorded game ended";
    if (asking_ != recording_.askings.size() || usedOfAsking_ != 0)
        return "the game asked less of the host" + after + " than was recorded";
    return "";
}

void ReplayHost::diverged(const std::string& what) const
{
    throw ReplayStop(ReplayStop::Reason::diverged, frame_, "the game " + what + " in frame " + std::to_string(frame_));
}

}  // namespace bf
