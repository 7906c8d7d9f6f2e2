// The recording file: everything a run consumed from outside the game, in the order the game
// consumed it, so that a replay hands the game exactly the same.
//
// It starts with the 8 bytes 89 'B' 'F' 'R' 'E' 'C' 0D 0A and the format version, two bytes low
// first. Then come records, each a type byte and its fields; counts and frame numbers are
// unsigned LEB128 varints, at most five bytes:
//
//   10 F F F F   a clock reading: the float's bits, low byte first; a sound reading (machine/host.h),
//                0 to 86400 seconds
//   11 N         N more clock readings equal to the last one
//   20 N B...    the keyboard bytes the machine took at one asking: N bytes, 1 to 4096
//   21 N         N askings for keyboard bytes that found none
//   30 F C C C C frame F is complete; C is the CRC-32 of the records since the last 30 or 31
//                record (or since the version), up to and including F
//   31 E C C C C the run is over: E is 1 when the game ended, 2 when the run was stopped before;
//                C as for 30
//
// What the title and start-up ask belongs to frame 1, what the end sequence asks to the 31 record.
// A frame holds at most MAX_REPEATS equal readings and as many empty askings in all its 11 and 21
// records, which bounds what replaying a file of a given size can cost.
//
// A file cut short by a crash or a killed process still holds every frame up to its last 30
// record, and a replay plays up to there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bf {

namespace recording {

inline constexpr std::array<uint8_t, 8> MAGIC = {0x89, 'B', 'F', 'R', 'E', 'C', '\r', '\n'};
inline constexpr uint16_t FORMAT_VERSION = 1;
// No host hands over more at once; a larger count is damage, not a file cut short.
inline constexpr uint32_t MAX_KEY_BYTES = 4096;
// The most equal clock readings, and the most askings that found no keyboard byte, in one frame.
// A frame of play asks a handful of each; only the waits ask more, a reading or an empty asking a
// pass. The longest a host makes: the headless end sequence at its least step, 1e-7 s, with 15
// million readings (10 million of them with an empty asking), and the desktop's title, an empty
// asking every millisecond or so, which reaches the bound after some three days. Replaying a frame
// at the bound takes some four seconds.
inline constexpr uint32_t MAX_REPEATS = uint32_t{1} << 28;

enum Record : uint8_t {
    CLOCK = 0x10,
    CLOCK_AGAIN = 0x11,
    KEYS = 0x20,
    NO_KEYS = 0x21,
    FRAME = 0x30,
    END = 0x31,
};

enum Ending : uint8_t {
    GAME_ENDED = 1,
    STOPPED = 2,
};

}  // namespace recording

// One run of the game's askings, as a replay hands them back: 12 bytes, as a file of 64 MiB can
// hold 33 million of them.
struct RecordedAsking {
    enum class Kind : uint8_t { clock, keys };
    uint32_t count = 1;  // clock: this many readings of `clock`; keys with no bytes: this many askings
    union {
        float clock = 0;     // clock: the reading
        uint32_t firstByte;  // keys: where its bytes start in Recording::keyBytes
    };
    uint16_t byteCount = 0;  // keys: how many; 0 for askings that found none
    Kind kind = Kind::clock;

    static RecordedAsking reading(float clock, uint32_t count)
    {
        RecordedAsking asking;
        asking.count = count;
        asking.clock = clock;
        return asking;
    }
    static RecordedAsking taking(uint32_t count, uint32_t firstByte = 0, uint16_t byteCount = 0)
    {
        RecordedAsking asking;
        asking.kind = Kind::keys;
        asking.count = count;
        asking.firstByte = firstByte;
        asking.byteCount = byteCount;
        return asking;
    }
};
static_assert(sizeof(RecordedAsking) == 12 && recording::MAX_KEY_BYTES <= UINT16_MAX);

// A recording as read back: the askings of every complete frame.
struct Recording {
    enum class Ending { cutShort, gameEnded, stopped };

    std::vector<RecordedAsking> askings;
    std::vector<uint8_t> keyBytes;
    // frameEnds[f - 1]: the number of askings up to the end of frame f.
    std::vector<std::size_t> frameEnds;
    Ending ending = Ending::cutShort;

    int completeFrames() const { return static_cast<int>(frameEnds.size()); }
};

// Reads the bytes of a recording. A file cut short keeps its complete frames; an empty, foreign,
// damaged or newer file gives false with what is wrong in one line.
bool parseRecording(std::span<const uint8_t> bytes, Recording& recording, std::string& problem);

// The same from a file; the problem line names the file.
bool readRecording(const std::string& path, Recording& recording, std::string& problem);

}  // namespace bf
