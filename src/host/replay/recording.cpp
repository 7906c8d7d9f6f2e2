#include "host/replay/recording.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace bf {

namespace {

using namespace recording;

constexpr std::size_t HEADER_SIZE = MAGIC.size() + 2;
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
    bool varint(uint32_t& value, bool& malformed)
    {
        value = 0;
        for (int i = 0; i < MAX_VARINT_BYTES; ++i) {
            uint8_t next = 0;
            if (!byte(next))
                return false;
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
        if (bytes_.size() - std::min(at_, bytes_.size()) < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(bytes_[at_++]) << (8 * i);
        return true;
    }
    std::span<const uint8_t> take(std::size_t count)
    {
        const std::span<const uint8_t> taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    std::size_t left() const { return bytes_.size() - std::min(at_, bytes_.size()); }

    uint32_t crcSince(std::size_t start) const
    {
        const std::span<const uint8_t> part = bytes_.subspan(start, at_ - start);
        return static_cast<uint32_t>(crc32(0L, part.data(), static_cast<uInt>(part.size())));
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The askings of the frame being read, kept apart until its checksum proves it whole.
struct Pending {
    std::vector<RecordedAsking> askings;
    std::vector<uint8_t> keyBytes;
    bool hasClock = false;  // a clock reading has been seen, in this frame or before
    float lastClock = 0;
};

std::string damaged(int frame, const char* what)
{
    return "damaged in frame " + std::to_string(frame + 1) + ": " + what;
}

}  // namespace

bool parseRecording(std::span<const uint8_t> bytes, Recording& recording, std::string& problem)
{
    recording = Recording{};
    if (bytes.empty()) {
        problem = "is empty";
        return false;
    }
    if (bytes.size() < MAGIC.size() || !std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin())) {
        problem = "is not a Brimfrost recording";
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

    Reader reader(bytes.subspan(HEADER_SIZE));
    Pending pending;
    std::size_t checkpoint = 0;
    const auto frame = [&] { return recording.completeFrames(); };
    // Commits the pending askings once the checksum stored at a checkpoint matches the records'.
    const auto checked = [&](uint32_t actual) {
        uint32_t stored = 0;
        if (!reader.word32(stored) || stored != actual)
            return false;
        recording.askings.insert(recording.askings.end(), pending.askings.begin(), pending.askings.end());
        const auto base = static_cast<uint32_t>(recording.keyBytes.size());
        for (std::size_t i = recording.askings.size() - pending.askings.size(); i < recording.askings.size(); ++i)
            recording.askings[i].firstByte += base;
        recording.keyBytes.insert(recording.keyBytes.end(), pending.keyBytes.begin(), pending.keyBytes.end());
        pending.askings.clear();
        pending.keyBytes.clear();
        checkpoint = reader.position();
        return true;
    };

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
                return true;  // cut short
            float reading = 0;
            std::memcpy(&reading, &bits, sizeof reading);
            pending.askings.push_back({RecordedAsking::Kind::clock, 1, reading, 0, 0});
            pending.hasClock = true;
            pending.lastClock = reading;
            break;
        }
        case CLOCK_AGAIN:
        case NO_KEYS:
            if (!reader.varint(count, malformed)) {
                if (malformed)
                    break;
                return true;
            }
            if (count == 0 || (type == CLOCK_AGAIN && !pending.hasClock)) {
                malformed = true;
                break;
            }
            if (type == CLOCK_AGAIN)
                pending.askings.push_back({RecordedAsking::Kind::clock, count, pending.lastClock, 0, 0});
            else
                pending.askings.push_back({RecordedAsking::Kind::keys, count, 0, 0, 0});
            break;
        case KEYS: {
            if (!reader.varint(count, malformed)) {
                if (malformed)
                    break;
                return true;
            }
            if (count == 0 || count > MAX_KEY_BYTES) {
                malformed = true;
                break;
            }
            if (reader.left() < count)
                return true;
            const std::span<const uint8_t> keys = reader.take(count);
            pending.askings.push_back(
                {RecordedAsking::Kind::keys, 1, 0, static_cast<uint32_t>(pending.keyBytes.size()), count});
            pending.keyBytes.insert(pending.keyBytes.end(), keys.begin(), keys.end());
            break;
        }
        case FRAME: {
            uint32_t number = 0;
            if (!reader.varint(number, malformed)) {
                if (malformed)
                    break;
                return true;
            }
            malformed = number != static_cast<uint32_t>(frame()) + 1;
            break;
        }
        case END:
            if (!reader.byte(ending))
                return true;
            malformed = ending != GAME_ENDED && ending != STOPPED;
            break;
        default: malformed = true; break;
        }
        if (malformed) {
            problem = damaged(frame(), "a record of an unknown type or with impossible fields");
            return false;
        }
        if (type != FRAME && type != END)
            continue;

        // A checkpoint: the records since the last one are whole when their checksum matches.
        const uint32_t actual = reader.crcSince(checkpoint);
        if (reader.left() < 4)
            return true;
        if (!checked(actual)) {
            problem = damaged(frame(), "its checksum does not match");
            return false;
        }
        if (type == FRAME) {
            recording.frameEnds.push_back(recording.askings.size());
            continue;
        }
        if (!reader.atEnd()) {
            problem = "has bytes after its end";
            return false;
        }
        recording.ending = ending == GAME_ENDED ? Recording::Ending::gameEnded : Recording::Ending::stopped;
        return true;
    }
    return true;
}

bool readRecording(const std::string& path, Recording& recording, std::string& problem)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = path + ": cannot be read";
        return false;
    }
    // Read through the stream rather than its buffer: a read that fails (a folder, a device
    // that errs) then marks the stream bad instead of throwing out of here.
    std::vector<uint8_t> bytes;
    std::array<char, 4096> block{};
    while (in.read(block.data(), block.size()) || in.gcount() > 0)
        bytes.insert(bytes.end(), block.begin(), block.begin() + in.gcount());
    if (in.bad() || !in.eof()) {
        problem = path + ": cannot be read";
        return false;
    }
    if (!parseRecording(bytes, recording, problem)) {
        problem = path + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace bf
