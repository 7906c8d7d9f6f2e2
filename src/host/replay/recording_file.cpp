#include "host/replay/recording_file.h"

#include "host/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bf {

namespace {

constexpr int MOST_TEMPORARY_NAMES = 100;
// Of the target's name in the temporary one, which must stay within NAME_MAX (255).
constexpr std::size_t MOST_NAME_BYTES = 200;

// Where a regular file at path lies: path, or the file its symbolic link leads to, so that the
// file is replaced and the link kept. 0 or the errno.
int regularTarget(const std::string& path, std::string& target)
{
    struct stat link { };
    if (::lstat(path.c_str(), &link) != 0)
        return errno;
    target = path;
    if (!S_ISLNK(link.st_mode))
        return 0;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return errno;
    target = resolved;
    std::free(resolved);
    return 0;
}

// A new file beside target: its descriptor, or -1 with errno set.
int makeTemporary(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> made{0};
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = target.substr(0, nameStart) + "." + target.substr(nameStart, MOST_NAME_BYTES) + "." +
        std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < MOST_TEMPORARY_NAMES; ++attempt) {
        name = stem + std::to_string(made++) + ".tmp";
        // O_EXCL: a name that is taken, whoever took it, is left alone and the next one tried.
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::open(const std::string& path, std::string& problem)
{
    auto file = std::unique_ptr<RecordingFile>(new RecordingFile(path));
    const auto refuse = [&](int error) -> std::unique_ptr<RecordingFile> {
        file->fail(error, problem);
        return nullptr;
    };
    struct stat status { };
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return refuse(errno);
    if (exists && S_ISDIR(status.st_mode))
        return refuse(EISDIR);
    if (exists && !S_ISREG(status.st_mode)) {
        file->descriptor_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (file->descriptor_ < 0)
            return refuse(errno);
        return file;
    }
    file->target_ = path;
    if (exists) {
        // A file the user may not write is not replaced either.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return refuse(errno);
        if (const int error = regularTarget(path, file->target_))
            return refuse(error);
    }
    file->descriptor_ = makeTemporary(file->target_, file->temporary_);
    if (file->descriptor_ < 0) {
        const int error = errno;
        file->temporary_.clear();
        return refuse(error);
    }
    // A file replaced keeps its permissions; a new one has 0666 less the umask.
    if (exists && ::fchmod(file->descriptor_, status.st_mode & 07777) != 0)
        return refuse(errno);
    return file;
}

RecordingFile::~RecordingFile() { discard(); }

bool RecordingFile::write(std::span<const uint8_t> bytes, std::string& problem)
{
    if (descriptor_ < 0)
        return fail(EBADF, problem);
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(errno, problem);
        if (written == 0)
            return fail(EIO, problem);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool RecordingFile::flush(std::span<const uint8_t> bytes, std::string& problem)
{
    if (!write(bytes, problem))
        return false;
    if (temporary_.empty())
        return true;
    // Synced before it takes the place of the old file, so that no crash leaves less there.
    // EINVAL: a file system that has nothing to sync.
    if (::fsync(descriptor_) != 0 && errno != EINVAL)
        return fail(errno, problem);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(errno, problem);
    temporary_.clear();
    return true;
}

bool RecordingFile::close(std::span<const uint8_t> bytes, std::string& problem)
{
    if (!flush(bytes, problem))
        return false;
    if (::fsync(descriptor_) != 0 && errno != EINVAL)
        return fail(errno, problem);
    const int descriptor = descriptor_;
    descriptor_ = -1;
    // A failed close is the file system's last word on what it could store.
    if (::close(descriptor) != 0)
        return fail(errno, problem);
    return true;
}

bool RecordingFile::fail(int error, std::string& problem)
{
    problem = escapedInput(path_) + ": cannot be written: " + std::strerror(error);
    discard();
    return false;
}

void RecordingFile::discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace bf
