#include "zlib.h"

#include <array>
#include <cstdint>

namespace {

// CRC-32 as zlib computes it: the reflected polynomial 0xEDB88320, from all ones, inverted after.
constexpr std::array<uint32_t, 256> TABLE = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[byte] = crc;
    }
    return table;
}();

}  // namespace

extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len)
{
    if (buf == nullptr)
        return 0;
    auto value = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
    for (uInt i = 0; i < len; ++i)
        value = TABLE[(value ^ buf[i]) & 0xFFu] ^ (value >> 8);
    return value ^ 0xFFFFFFFFu;
}
