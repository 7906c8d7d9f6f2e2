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

// A descriptor closed when it goes out of scope, unless it has been closed and checked first.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    // 0, or the errno of a failed close: the last word of a file system on what it could store.
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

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

// A file of the program's own beside a target, removed again unless it has been given the
// target's name.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        file_.reset(-1);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    // Makes one, new, in target's folder: 0 or the errno of the failure.
    int make(const std::string& target)
    {
        static std::atomic<unsigned> made{0};
        const std::size_t slash = target.rfind('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::string stem = target.substr(0, nameStart) + "." + target.substr(nameStart, MOST_NAME_BYTES) + "." +
            std::to_string(::getpid()) + ".";
        for (int attempt = 0; attempt < MOST_TEMPORARY_NAMES; ++attempt) {
            std::string path = stem + std::to_string(made++) + ".tmp";
            // O_EXCL: a name that is taken, whoever took it, is left alone and the next one tried.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                file_.reset(fd);
                path_ = std::move(path);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Gives it a replaced file's permissions: 0 or the errno.
    int takeMode(mode_t mode) { return ::fchmod(file_.get(), mode & 07777) == 0 ? 0 : errno; }

    // Writes the bytes, syncs them to the disk and closes the file: 0 or the errno of the step
    // that failed.
    int fill(std::span<const uint8_t> bytes, OutputChannel& channel)
    {
        if (const int error = writeAll(file_.get(), bytes, channel))
            return error;
        // EINVAL: a file system that has nothing to sync.
        if (::fsync(file_.get()) != 0 && errno != EINVAL)
            return errno;
        return file_.close();
    }

    // Renames it over target, whatever is there: 0 or the errno.
    int renameOver(const std::string& target)
    {
        if (std::rename(path_.c_str(), target.c_str()) != 0)
            return errno;
        path_.clear();
        return 0;
    }

    // Gives it the name, only if nothing has that name: 0, EEXIST when it is taken, or the errno.
    int placeAt(const std::string& name)
    {
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            path_.clear();
            return 0;
        }
        // A file system without it (NFS, or a kernel before 3.15) may still make a second link.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
#endif
        // The temporary name goes with the destructor; the file stays under the new one.
        return ::link(path_.c_str(), name.c_str()) == 0 ? 0 : errno;
    }

private:
    std::string path_;
    Descriptor file_;
};

// Writes to a device or a pipe as it is: it cannot be replaced, and is never removed.
int writeInPlace(const std::string& path, std::span<const uint8_t> bytes, OutputChannel& channel)
{
    Descriptor file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return errno;
    if (const int error = writeAll(file.get(), bytes, channel))
        return error;
    return file.close();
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

int writeOutput(const std::string& path, std::span<const uint8_t> bytes, OutputChannel& channel)
{
    struct stat status { };
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists && S_ISDIR(status.st_mode))
        return EISDIR;
    if (exists && !S_ISREG(status.st_mode))
        return writeInPlace(path, bytes, channel);

    std::string target = path;
    // A file the user may not write is not replaced either.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    if (exists) {
        if (const int error = regularTarget(path, target))
            return error;
    }
    TemporaryFile temporary;
    if (const int error = temporary.make(target))
        return error;
    if (exists) {
        if (const int error = temporary.takeMode(status.st_mode))
            return error;
    }
    if (const int error = temporary.fill(bytes, channel))
        return error;
    return temporary.renameOver(target);
}

}  // namespace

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
    const int error = writeOutput(path, bytes, channel);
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
    TemporaryFile temporary;
    int error = temporary.make(names.front());
    if (error == 0)
        error = temporary.fill(bytes, channel);
    if (error != 0) {
        problem = escapedInput(names.front()) + ": cannot be written: " + std::strerror(error);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        error = temporary.placeAt(names[i]);
        if (error == 0)
            return i;
        if (error != EEXIST) {
            problem = escapedInput(names[i]) + ": cannot be written: " + std::strerror(error);
            return std::nullopt;
        }
    }
    problem = escapedInput(names.back()) + ": taken, like every name before it";
    return std::nullopt;
}

}  // namespace bf
