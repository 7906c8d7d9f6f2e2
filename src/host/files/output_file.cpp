#include "host/files/output_file.h"

#include "host/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bf {

namespace {

constexpr int MOST_TEMPORARY_NAMES = 100;
// Of the target's name in the temporary one, which must stay within NAME_MAX (255).
constexpr std::size_t MOST_NAME_BYTES = 200;

// 0 when every byte has gone through the channel, or else the errno of the write that failed.
int writeAll(int fd, std::span<const uint8_t> bytes, OutputChannel& channel)
{
    while (!bytes.empty()) {
        const std::ptrdiff_t written = channel.write(fd, bytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

// Makes a new file beside target, its name in path: the descriptor, or -1 with errno set.
int makeTemporary(const std::string& target, std::string& path)
{
    static std::atomic<unsigned> made{0};
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = target.substr(0, nameStart) + "." + target.substr(nameStart, MOST_NAME_BYTES) + "." +
        std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < MOST_TEMPORARY_NAMES; ++attempt) {
        path = stem + std::to_string(made++) + ".tmp";
        // O_EXCL: a name that is taken, whoever took it, is left alone and the next one tried.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Syncs what is written to the disk: 0 or the errno. EINVAL: a file (a device, a pipe, a file
// system) that has nothing to sync.
int sync(int fd) { return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno; }

// Closes fd and sets it to -1: 0, or the errno of a failed close, the file system's last word on
// what it could store.
int closeFile(int& fd)
{
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0 ? 0 : errno;
}

// Gives the file `from` the name, only if nothing has that name, and takes its own name away: 0,
// EEXIST when the name is taken, or the errno; `from` names the file still when it fails.
int placeAt(const std::string& from, const std::string& name)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // A file system without it (NFS, or a kernel before 3.15) may still make a second link.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    if (::link(from.c_str(), name.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Where a regular file at path lies: path, or the file a symbolic link leads to, which is
// written as it was before the link (not the link) is replaced.
int regularTarget(const std::string& path, std::string& target)
{
    struct stat link { };
    if (::lstat(path.c_str(), &link) != 0)
        return errno;
    target = path;
    if (!S_ISLNK(link.st_mode))
        return 0;
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return errno;
    target = resolved.get();
    return 0;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

int OutputFile::open(const std::string& path)
{
    struct stat status { };
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && S_ISDIR(status.st_mode))
        return EISDIR;
    if (exists && !S_ISREG(status.st_mode)) {
        descriptor_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        return descriptor_ < 0 ? errno : 0;
    }
    target_ = path;
    if (exists) {
        // A file the user may not write is not replaced either.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return errno;
        if (const int error = regularTarget(path, target_))
            return error;
    }
    descriptor_ = makeTemporary(target_, temporary_);
    if (descriptor_ < 0) {
        temporary_.clear();
        return errno;
    }
    if (exists && ::fchmod(descriptor_, status.st_mode & 07777) != 0)
        return errno;
    return 0;
}

int OutputFile::write(std::span<const uint8_t> bytes, OutputChannel& channel)
{
    return descriptor_ < 0 ? EBADF : writeAll(descriptor_, bytes, channel);
}

int OutputFile::place()
{
    if (temporary_.empty())
        return 0;
    if (const int error = sync(descriptor_))
        return error;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return errno;
    temporary_.clear();
    return 0;
}

int OutputFile::close()
{
    if (descriptor_ < 0)
        return EBADF;
    if (const int error = sync(descriptor_))
        return error;
    if (const int error = closeFile(descriptor_))
        return error;
    if (temporary_.empty())
        return 0;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return errno;
    temporary_.clear();
    return 0;
}

void OutputFile::discard()
{
    if (descriptor_ >= 0)
        closeFile(descriptor_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::placed() const { return temporary_.empty(); }

std::ptrdiff_t OutputChannel::write(int descriptor, std::span<const uint8_t> bytes)
{
    return ::write(descriptor, bytes.data(), bytes.size());
}

OutputChannel& systemOutput()
{
    static OutputChannel channel;
    return channel;
}

std::ptrdiff_t FullOutputChannel::write(int descriptor, std::span<const uint8_t> bytes)
{
    if (room_ == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::ptrdiff_t written = OutputChannel::write(descriptor, bytes.first(std::min(room_, bytes.size())));
    if (written > 0)
        room_ -= static_cast<std::size_t>(written);
    return written;
}

bool writeOutputFile(
    const std::string& path, std::span<const uint8_t> bytes, std::string& problem, OutputChannel& channel)
{
    OutputFile file;
    int error = file.open(path);
    if (error == 0)
        error = file.write(bytes, channel);
    if (error == 0)
        error = file.close();
    if (error == 0)
        return true;
    problem = escapedInput(path) + ": cannot be written: " + std::strerror(error);
    return false;
}

std::optional<std::size_t> writeNewOutputFile(
    std::span<const std::string> names, std::span<const uint8_t> bytes, std::string& problem, OutputChannel& channel)
{
    if (names.empty()) {
        problem = "no name to write the file under";
        return std::nullopt;
    }
    std::string temporary;
    int fd = makeTemporary(names.front(), temporary);
    if (fd < 0) {
        problem = escapedInput(names.front()) + ": cannot be written: " + std::strerror(errno);
        return std::nullopt;
    }
    int error = writeAll(fd, bytes, channel);
    if (error == 0)
        error = sync(fd);
    const int closed = closeFile(fd);
    if (error == 0)
        error = closed;
    const std::string* failed = &names.front();
    for (std::size_t i = 0; error == 0 && i < names.size(); ++i) {
        const int placing = placeAt(temporary, names[i]);
        if (placing == 0)
            return i;
        if (placing != EEXIST) {
            error = placing;
            failed = &names[i];
        }
    }
    ::unlink(temporary.c_str());
    problem = error == 0 ? escapedInput(names.back()) + ": taken, like every name before it"
                         : escapedInput(*failed) + ": cannot be written: " + std::strerror(error);
    return std::nullopt;
}

}  // namespace bf
