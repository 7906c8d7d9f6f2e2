// Reading a file the programs are given (a key script, a recording) and quoting a piece of it in
// an error line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bf {

// Far above any real game's key script or recording (an hour's recording is some 5 MB).
inline constexpr std::size_t MAX_INPUT_FILE_BYTES = std::size_t{64} << 20;

// Reads the whole of the regular file at path, in memory of its size. False, with the reason in
// problem (not naming the file), when it cannot be opened or read, is not a regular file (a
// folder, a device, a pipe) or holds more than maxBytes.
bool readInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem,
    std::size_t maxBytes = MAX_INPUT_FILE_BYTES);

// Text taken from outside made fit for one line of a message: bytes outside printable ASCII as
// \xNN, a backslash as \\. A file's name is shown whole this way.
std::string escapedInput(std::string_view text);
// A piece of outside input in a message: escaped, and cut to 60 characters with "..." after.
std::string quotedInput(std::string_view text);

}  // namespace bf
