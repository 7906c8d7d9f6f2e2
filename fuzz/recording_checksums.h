// What the recording targets share: an input with the checksums of its frame and end records put
// right, as a recorder writes them, so that the fuzzer reaches past the first checkpoint.
#pragma once

#include "host/replay/recording.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bf::fuzz {

inline constexpr std::size_t RECORDING_HEADER_SIZE = recording::MAGIC.size() + 2;

// Skips a varint at `at`; false when the bytes end inside it.
inline bool skipVarint(const std::vector<uint8_t>& bytes, std::size_t& at, uint32_t& value)
{
    constexpr int MAX_VARINT_BYTES = 5;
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
// the last checkpoint. Stops at the first record it does not know.
inline std::vector<uint8_t> withChecksumsRight(std::span<const uint8_t> input)
{
    using namespace recording;
    std::vector<uint8_t> bytes(input.begin(), input.end());
    std::size_t at = RECORDING_HEADER_SIZE;
    std::size_t checkpoint = RECORDING_HEADER_SIZE;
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

}  // namespace bf::fuzz
