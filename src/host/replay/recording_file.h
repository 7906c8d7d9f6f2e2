// The file a recording is written to while the game runs. A recording is never half a file: cut
// anywhere it still holds its complete frames. So it is an OutputFile (host/files/output_file.h)
// that takes the path's place at its first flush: until then whatever the path held stays as it
// was, and a run that fails before removes the temporary file again; after it, the file is the
// recording's own and grows in place. A device such as /dev/null, or a pipe, is written directly.
#pragma once

#include "host/files/output_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace bf {

class RecordingFile {
public:
    // Makes the file for path, or opens the device or pipe there; null, with one line in problem
    // naming the path and the reason, when it cannot.
    static std::unique_ptr<RecordingFile> open(const std::string& path, std::string& problem);
    // Removes the temporary file if it never took the path's place.
    ~RecordingFile();

    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Hands the bytes to the system. False, with one line in problem, when it cannot; a file
    // that has not taken the path's place is then removed, and the path is as it was.
    bool write(std::span<const uint8_t> bytes, std::string& problem);
    // The same, and then, the first time, the file takes the path's place.
    bool flush(std::span<const uint8_t> bytes, std::string& problem);
    // Flushes the last bytes, syncs the file to the disk and closes it.
    bool close(std::span<const uint8_t> bytes, std::string& problem);

    // Whether what is written is at the path already: the file has taken its place, or is the
    // device or pipe there.
    bool placed() const { return file_.placed(); }
    const std::string& path() const { return path_; }

private:
    explicit RecordingFile(std::string path) : path_(std::move(path)) { }

    bool fail(int error, std::string& problem);

    std::string path_;  // as given
    OutputFile file_;
    bool open_ = true;  // until it fails or is closed
};

}  // namespace bf
