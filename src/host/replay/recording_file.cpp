/*
 * Writes a recording's bytes through an OutputFile and turns its error numbers into one line
 * naming the path. The first failure is final: it discards the output and clears open_, after
 * which write, flush and close refuse with EBADF. Flush and close both go through write first, so
 * they share that check.
 */
#include "host/replay/recording_file.h"

#include "host/files/input_file.h"

#include <cerrno>
#include <cstring>

namespace bf {

std::unique_ptr<RecordingFile> RecordingFile::open(const std::string& path, std::string& problem)
{
    auto file = std::unique_ptr<RecordingFile>(new RecordingFile(path));
    if (const int error = file->file_.open(path)) {
        file->fail(error, problem);
        return nullptr;
    }
    return file;
}

RecordingFile::~RecordingFile() { file_.discard(); }

bool RecordingFile::write(std::span<const uint8_t> bytes, std::string& problem)
{
    if (!open_)
        return fail(EBADF, problem);
    const int error = file_.write(bytes);
    return error == 0 || fail(error, problem);
}

bool RecordingFile::flush(std::span<const uint8_t> bytes, std::string& problem)
{
    if (!write(bytes, problem))
        return false;
    // Synced before it takes the place of the old file, so that no crash leaves less there.
    const int error = file_.place();
    return error == 0 || fail(error, problem);
}

bool RecordingFile::close(std::span<const uint8_t> bytes, std::string& problem)
{
    if (!write(bytes, problem))
        return false;
    // Cleared before closing, so later writes are refused whether or not the close succeeds.
    open_ = false;
    const int error = file_.close();
    return error == 0 || fail(error, problem);
}

// Returns false so that callers can end with "error == 0 || fail(...)".
bool RecordingFile::fail(int error, std::string& problem)
{
    problem = escapedInput(path_) + ": cannot be written: " + std::strerror(error);
    open_ = false;
    file_.discard();
    return false;
}

}  // namespace bf
