// Fuzzes the recording reader. Every input is read as it is, and again with the checksums of its
// frame and end records put right, so that the fuzzer reaches past the first checkpoint too.
// What a reading gives must hold together, and a recording that reads must still give its
// complete frames when it is cut short anywhere: a crash while recording loses no frame before it.
#include "host/replay/recording.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace bf::recording;

constexpr std::size_t HEADER_SIZE = MAGIC.size() + 2;
constexpr int MAX_VARINT_BYTES = 5;

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "recording reader: %s %s\n", what, detail.c_str());
    std::abort();
}

// Skips a varint at `at`; false when the bytes end inside it.
bool skipVarint(const std::vector<uint8_t>& bytes, std::size_t& at, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < MAX_VARINT_BYTES && at < bytes.size(); ++i) {
        const uint8_t next = bytes[at++];
        value |= static_cast<uint32_t>(next & 0x7F) << (7 * i);
        if ((next & 0x80) == 0)
            return true;
    }
    return false;
}

// The input with the CRC-32 behind every frame and end record recomputed over the records since
// the last checkpoint, as a recorder writes it. Stops at the first record it does not know.
std::vector<uint8_t> withChecksumsRight(std::span<const uint8_t> input)
{
    std::vector<uint8_t> bytes(input.begin(), input.end());
    std::size_t at = HEADER_SIZE;
    std::size_t checkpoint = HEADER_SIZE;
    uint32_t value = 0;
    while (at < bytes.size()) {
        const uint8_t type = bytes[at++];
        bool checksum = false;
        switch (type) {
        case CLOCK: at += 4; break;
        case CLOCK_AGAIN:
        case NO_KEYS:
            if (!skipVarint(bytes, at, value))
                return bytes;
            break;
        case KEYS:
            if (!skipVarint(bytes, at, value))
                return bytes;
            at += value;
            break;
        case FRAME:
            if (!skipVarint(bytes, at, value))
                return bytes;
            checksum = true;
            break;
        case END:
            ++at;
            checksum = true;
            break;
        default: return bytes;
        }
        if (checksum && at + 4 <= bytes.size()) {
            const auto crc =
                static_cast<uint32_t>(crc32(0L, bytes.data() + checkpoint, static_cast<uInt>(at - checkpoint)));
            for (int i = 0; i < 4; ++i)
                bytes[at++] = static_cast<uint8_t>(crc >> (8 * i));
            checkpoint = at;
        }
    }
    return bytes;
}

// A reading holds together: every frame ends within the askings, in order; the key askings'
// bytes follow one another through keyBytes; every asking counts at least one.
void checkConsistent(const bf::Recording& recording)
{
    std::size_t previousEnd = 0;
    for (const std::size_t end : recording.frameEnds) {
        if (end < previousEnd || end > recording.askings.size())
            fail("frame ends out of order or past the askings");
        previousEnd = end;
    }
    std::size_t nextByte = 0;
    for (const bf::RecordedAsking& asking : recording.askings) {
        if (asking.count == 0)
            fail("an asking that counts none");
        if (asking.kind != bf::RecordedAsking::Kind::keys || asking.byteCount == 0)
            continue;
        if (asking.firstByte != nextByte || asking.count != 1)
            fail("key bytes out of order");
        nextByte += asking.byteCount;
    }
    if (nextByte != recording.keyBytes.size())
        fail("key bytes that no asking gave");
}

// Cut short at `size` bytes, the recording reads with the frames it completed there, unchanged.
void checkCut(std::span<const uint8_t> bytes, const bf::Recording& whole, std::size_t size)
{
    bf::Recording cut;
    std::string problem;
    const bool read = bf::parseRecording(bytes.first(size), cut, problem);
    if (size < HEADER_SIZE) {
        if (read || problem.empty())
            fail("a file shorter than its header was read");
        return;
    }
    if (!read)
        fail("a recording cut short was refused:", problem);
    checkConsistent(cut);
    if (cut.completeFrames() > whole.completeFrames() || cut.askings.size() > whole.askings.size() ||
        (size < bytes.size() && cut.ending != bf::Recording::Ending::cutShort))
        fail("a recording cut short holds more than the whole");
    if (!std::equal(cut.frameEnds.begin(), cut.frameEnds.end(), whole.frameEnds.begin()))
        fail("a recording cut short ends its frames elsewhere");
    const std::size_t kept = cut.frameEnds.empty() ? 0 : cut.frameEnds.back();
    for (std::size_t i = 0; i < kept; ++i) {
        const bf::RecordedAsking& a = cut.askings[i];
        const bf::RecordedAsking& b = whole.askings[i];
        const bool same = a.kind == b.kind && a.count == b.count &&
            (a.kind == bf::RecordedAsking::Kind::clock ? std::memcmp(&a.clock, &b.clock, sizeof a.clock) == 0
                                                       : a.firstByte == b.firstByte && a.byteCount == b.byteCount);
        if (!same)
            fail("a recording cut short gives other askings");
    }
    if (cut.keyBytes.size() > whole.keyBytes.size() ||
        !std::equal(cut.keyBytes.begin(), cut.keyBytes.end(), whole.keyBytes.begin()))
        fail("a recording cut short gives other key bytes");
}

void check(std::span<const uint8_t> bytes)
{
    bf::Recording recording;
    std::string problem;
    if (!bf::parseRecording(bytes, recording, problem)) {
        if (problem.empty() || problem.find('\n') != std::string::npos)
            fail("a refusal without a one-line problem:", problem);
        return;
    }
    checkConsistent(recording);
    // A few cuts: just after the header, halfway, one byte short, and one the input picks.
    const std::size_t picked =
        bytes.size() > HEADER_SIZE ? HEADER_SIZE + bytes.back() % (bytes.size() - HEADER_SIZE) : 0;
    for (const std::size_t size : {HEADER_SIZE - 1, HEADER_SIZE, bytes.size() / 2, bytes.size() - 1, picked})
        if (size < bytes.size())
            checkCut(bytes, recording, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> input(data, size);
    check(input);
    if (size > HEADER_SIZE && std::equal(MAGIC.begin(), MAGIC.end(), input.begin()))
        check(withChecksumsRight(input));
    return 0;
}
