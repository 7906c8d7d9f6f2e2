// Fuzzes the recording reader. Every input is read as it is, and again with the checksums of its
// frame and end records put right, so that the fuzzer reaches past the first checkpoint too.
// What a reading gives must hold together (every clock reading sound, no frame asking for more
// than the bound), and a recording that reads must still give its complete frames when it is cut
// short anywhere: a crash while recording loses no frame before it. Cut inside its header, it is
// refused as cut short.
#include "host/replay/recording.h"
#include "machine/host.h"
#include "recording_checksums.h"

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

constexpr std::size_t HEADER_SIZE = bf::fuzz::RECORDING_HEADER_SIZE;

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "recording reader: %s %s\n", what, detail.c_str());
    std::abort();
}

// The askings from..to of one frame (or of the end) ask no more than the bound: in all its 21
// records at most MAX_REPEATS empty askings, in its 11 records as many equal readings, each of
// its 10 records one reading more.
void checkRepeats(const bf::Recording& recording, std::size_t from, std::size_t to)
{
    uint64_t readings = 0;
    uint64_t records = 0;
    uint64_t empty = 0;
    for (std::size_t i = from; i < to; ++i) {
        const bf::RecordedAsking& asking = recording.askings[i];
        if (asking.kind == bf::RecordedAsking::Kind::clock) {
            if (!bf::clockReadingIsSound(asking.clock))
                fail("a clock reading that is not sound");
            readings += asking.count;
            ++records;
        } else if (asking.byteCount == 0) {
            empty += asking.count;
        }
    }
    if (readings > MAX_REPEATS + records || empty > MAX_REPEATS)
        fail("a frame asking for more than the bound");
}

// A reading holds together: every frame ends within the askings, in order, and keeps to the
// bound; the key askings' bytes follow one another through keyBytes; every asking counts at
// least one.
void checkConsistent(const bf::Recording& recording)
{
    std::size_t previousEnd = 0;
    for (const std::size_t end : recording.frameEnds) {
        if (end < previousEnd || end > recording.askings.size())
            fail("frame ends out of order or past the askings");
        checkRepeats(recording, previousEnd, end);
        previousEnd = end;
    }
    checkRepeats(recording, previousEnd, recording.askings.size());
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
        if (read || (size > 0 && problem.find("is cut short") != 0))
            fail("a recording cut inside its header was not called cut short:", problem);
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
        // One line of printable text, whatever the file held.
        if (problem.empty() ||
            !std::all_of(problem.begin(), problem.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            fail("a refusal without a one-line problem:", problem);
        return;
    }
    checkConsistent(recording);
    // A few cuts: inside the signature, just after the header, halfway, one byte short, and one
    // the input picks.
    const std::size_t picked =
        bytes.size() > HEADER_SIZE ? HEADER_SIZE + bytes.back() % (bytes.size() - HEADER_SIZE) : 0;
    const std::size_t inSignature = 1 + bytes.back() % (MAGIC.size() - 1);
    for (const std::size_t size :
        {inSignature, HEADER_SIZE - 1, HEADER_SIZE, bytes.size() / 2, bytes.size() - 1, picked})
        if (size < bytes.size())
            checkCut(bytes, recording, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> input(data, size);
    check(input);
    if (size > HEADER_SIZE && std::equal(MAGIC.begin(), MAGIC.end(), input.begin()))
        check(bf::fuzz::withChecksumsRight(input));
    return 0;
}
