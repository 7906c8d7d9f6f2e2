/*
 * Turns the bytes of a recording back into a Recording in one forward pass. Once the header is
 * accepted, records append their askings and key bytes to the result as they are read, and the
 * checksum in each FRAME or END record decides whether what came since the last one stays. Input
 * that merely ends early is a success that keeps the complete frames; damage gives false with a
 * one-line problem and leaves the Recording partly filled. Reading from a path adds the file's
 * name to that problem.
 */
#include "host/replay/recording.h"

#include "host/files/input_file.h"
#include "machine/host.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace bf {

namespace {

using namespace recording;

// The signature and the two version bytes. The reader starts after them, so its positions and the
// first checksum leave the header out.
constexpr std::size_t HEADER_SIZE = MAGIC.size() + 2;
// Five groups of seven bits hold 35 bits, enough for any 32-bit value.
constexpr int MAX_VARINT_BYTES = 5;

// Reads a recording's records one by one. `at` stays where a record that ran past the end began,
// so the caller can tell a file cut short from a damaged one.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) { }

    bool atEnd() const { return at_ >= bytes_.size(); }
    std::size_t position() const { return at_; }

    // false when the bytes end first.
    bool byte(uint8_t& value)
    {
        if (atEnd())
            return false;
        value = bytes_[at_++];
        return true;
    }
    // Low seven bits first: AC 02 gives 0x2C + (2 << 7) = 300. False has two meanings, told apart
    // by malformed: set for an impossible number, left as it was when the bytes ended first, so
    // the caller must start it at false.
    bool varint(uint32_t& value, bool& malformed)
    {
        value = 0;
        for (int i = 0; i < MAX_VARINT_BYTES; ++i) {
            uint8_t next = 0;
            if (!byte(next))
                return false;
            // The fifth byte is shifted by 28, which leaves room for four bits; a larger value, or
            // one with its continuation bit set, cannot fit.
            if (i == MAX_VARINT_BYTES - 1 && next > 0x0F) {
                malformed = true;  // more than 32 bits
                return false;
            }
            value |= static_cast<uint32_t>(next & 0x7F) << (7 * i);
            if ((next & 0x80) == 0)
                return true;
        }
        malformed = true;
        return false;
    }
    bool word32(uint32_t& value)
    {
        // Checked as a whole before anything is consumed, so a short word leaves the position
        // alone.
        if (bytes_.size() - std::min(at_, bytes_.size()) < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(bytes_[at_++]) << (8 * i);
        return true;
    }
    // The caller must have checked left() first, as subspan past the end is undefined. The result
    // is a view into the recording's bytes, not a copy.
    std::span<const uint8_t> take(std::size_t count)
    {
        const std::span<const uint8_t> taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    std::size_t left() const { return bytes_.size() - std::min(at_, bytes_.size()); }

    // Covers start up to the current position, so it must be called before the stored checksum is
    // read, which moves the position on.
    uint32_t crcSince(std::size_t start) const
    {
        const std::span<const uint8_t> part = bytes_.subspan(start, at_ - start);
        return static_cast<uint32_t>(crc32(0L, part.data(), static_cast<uInt>(part.size())));
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Takes the number of complete frames; the damage lies in the next one, so 3 complete frames give
// "frame 4".
std::string damaged(int frame, const std::string& what)
{
    return "damaged in frame " + std::to_string(frame + 1) + ": " + what;
}

std::string_view textOf(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool parseRecording(std::span<const uint8_t> bytes, Recording& recording, std::string& problem)
{
    recording = Recording{};
    if (bytes.empty()) {
        problem = "is empty";
        return false;
    }
    // Compares only as many bytes as there are: a file holding just the first two signature bytes
    // passes here and is reported as cut short, not as foreign.
    if (!std::equal(bytes.begin(), bytes.begin() + std::min(bytes.size(), MAGIC.size()), MAGIC.begin())) {
        problem = "is not a Brimfrost recording: it begins \"" + quotedInput(textOf(bytes)) + "\"";
        return false;
    }
    if (bytes.size() < MAGIC.size()) {
        problem = "is cut short in its signature";
        return false;
    }
    if (bytes.size() < HEADER_SIZE) {
        problem = "is cut short before its format version";
        return false;
    }
    const auto version = static_cast<uint16_t>(bytes[MAGIC.size()] | (bytes[MAGIC.size() + 1] << 8));
    if (version > FORMAT_VERSION) {
        problem = "was recorded in format " + std::to_string(version) + ", newer than this Brimfrost reads (" +
            std::to_string(FORMAT_VERSION) + ")";
        return false;
    }
    if (version == 0) {
        problem = "has format version 0, which no Brimfrost writes";
        return false;
    }

    // The askings of the frame being read go straight into the recording and are taken back out
    // if the file ends before its checksum proves them whole.
    Reader reader(bytes.subspan(HEADER_SIZE));
    // Where the records not yet covered by a checksum begin, with the sizes of askings and
    // keyBytes that the last matching checksum vouched for.
    std::size_t checkpoint = 0;
    std::size_t wholeAskings = 0;
    std::size_t wholeKeyBytes = 0;
    // Returns true because a short file is still usable. frameEnds needs no trimming, as it grows
    // only after a checksum matches, and ending keeps its cutShort default.
    const auto cutShort = [&] {
        recording.askings.resize(wholeAskings);
        recording.keyBytes.resize(wholeKeyBytes);
        return true;
    };
    const auto frame = [&] { return recording.completeFrames(); };
    bool hasClock = false;  // a clock reading has been seen, in this frame or before
    float lastClock = 0;
    uint64_t clockRepeats = 0;  // of the frame being read
    uint64_t emptyAskings = 0;

    uint8_t ending = 0;
    while (!reader.atEnd()) {
        uint8_t type = 0;
        reader.byte(type);
        bool malformed = false;
        uint32_t count = 0;
        switch (type) {
        case CLOCK: {
            uint32_t bits = 0;
            if (!reader.word32(bits))
                return cutShort();
            float reading = 0;
            std::memcpy(&reading, &bits, sizeof reading);
            if (!clockReadingIsSound(reading)) {
                problem = damaged(frame(), "a clock reading that is not a time of day (0 to 86400 seconds)");
                return false;
            }
            recording.askings.push_back(RecordedAsking::reading(reading, 1));
            hasClock = true;
            lastClock = reading;
            break;
        }
        case CLOCK_AGAIN:
        case NO_KEYS: {
            // A malformed count leaves the switch for the shared damage report below it; otherwise
            // the bytes ran out.
            if (!reader.varint(count, malformed)) {
                if (malformed)
                    break;
                return cutShort();
            }
            // A repeat needs an earlier reading to repeat. That may lie in a previous frame, since
            // hasClock and lastClock outlive the checkpoints.
            if (count == 0 || (type == CLOCK_AGAIN && !hasClock)) {
                malformed = true;
                break;
            }
            uint64_t& repeats = type == CLOCK_AGAIN ? clockRepeats : emptyAskings;
            // The sum is 64 bits wide, so adding any 32-bit count to a total within the bound
            // cannot wrap past the check.
            repeats += count;
            if (repeats > MAX_REPEATS) {
                problem = damaged(frame(),
                    "more than " + std::to_string(MAX_REPEATS) +
                        (type == CLOCK_AGAIN ? " equal clock readings" : " askings that found no keyboard byte"));
                return false;
            }
            recording.askings.push_back(
                type == CLOCK_AGAIN ? RecordedAsking::reading(lastClock, count) : RecordedAsking::taking(count));
            break;
        }
        case KEYS: {
            if (!reader.varint(count, malformed)) {
                if (malformed)
                    break;
                return cutShort();
            }
            // Tested before the bytes left, so an oversized count is damage even where the file
            // also ends. The bound also keeps the cast to 16 bits below lossless.
            if (count == 0 || count > MAX_KEY_BYTES) {
                malformed = true;
                break;
            }
            if (reader.left() < count)
                return cutShort();
            const std::span<const uint8_t> keys = reader.take(count);
            // The offset is taken before the bytes are appended: with 5 key bytes held, 3 new ones
            // get firstByte 5 and byteCount 3.
            recording.askings.push_back(RecordedAsking::taking(
                1, static_cast<uint32_t>(recording.keyBytes.size()), static_cast<uint16_t>(count)));
            recording.keyBytes.insert(recording.keyBytes.end(), keys.begin(), keys.end());
            break;
        }
        case FRAME: {
            uint32_t number = 0;
            if (!reader.varint(number, malformed)) {
                if (malformed)
                    break;
                return cutShort();
            }
            // Frames must be numbered 1, 2, 3 without a gap or a repeat.
            malformed = number != static_cast<uint32_t>(frame()) + 1;
            break;
        }
        case END:
            if (!reader.byte(ending))
                return cutShort();
            malformed = ending != GAME_ENDED && ending != STOPPED;
            break;
        default: malformed = true; break;
        }
        if (malformed) {
            problem = damaged(frame(), "a record of an unknown type or with impossible fields");
            return false;
        }
        // Other records carry no checksum of their own and stay provisional until the next
        // checkpoint.
        if (type != FRAME && type != END)
            continue;

        // A checkpoint: the records since the last one are whole when their checksum matches.
        const uint32_t actual = reader.crcSince(checkpoint);
        uint32_t stored = 0;
        if (!reader.word32(stored))
            return cutShort();
        if (stored != actual) {
            problem = damaged(frame(), "its checksum does not match");
            return false;
        }
        // Set after the stored checksum, which therefore is not part of the next one's range.
        checkpoint = reader.position();
        wholeAskings = recording.askings.size();
        wholeKeyBytes = recording.keyBytes.size();
        clockRepeats = 0;
        emptyAskings = 0;
        if (type == FRAME) {
            // A running total, not a size: frames of 3 and 2 askings give 3 and 5. It also moves
            // frame() on to the next frame.
            recording.frameEnds.push_back(recording.askings.size());
            continue;
        }
        if (!reader.atEnd()) {
            problem = "has bytes after its end";
            return false;
        }
        // Askings read since the last FRAME record stay in the recording, past the last entry of
        // frameEnds.
        recording.ending = ending == GAME_ENDED ? Recording::Ending::gameEnded : Recording::Ending::stopped;
        return true;
    }
    // The bytes ended exactly between two records with no END seen, so askings after the last
    // checkpoint are dropped here too.
    return cutShort();
}

bool readRecording(const std::string& path, Recording& recording, std::string& problem)
{
    std::vector<uint8_t> bytes;
    // Parsing runs only if the reading succeeded; whichever fails has set the problem, which then
    // reads like "PATH: is empty".
    if (!readInputFile(path, bytes, problem) || !parseRecording(bytes, recording, problem)) {
        problem = escapedInput(path) + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace bf
