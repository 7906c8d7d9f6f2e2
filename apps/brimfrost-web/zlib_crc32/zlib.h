// The page's build has no zlib: Emscripten's is a port it downloads when first asked for, and the
// build machines reach no such server. The recordings (src/host/replay) take only zlib's CRC-32,
// which this declares with zlib's own signature and crc32.cpp computes, for the page alone; the
// browser test replays a recording made in the page with brimfrost-run, on the real zlib.
#pragma once

typedef unsigned long uLong;
typedef unsigned int uInt;
typedef unsigned char Bytef;

extern "C" uLong crc32(uLong crc, const Bytef* buf, uInt len);
