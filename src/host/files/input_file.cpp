#include "host/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bf {

namespace {

constexpr std::size_t QUOTED_LENGTH = 60;
constexpr std::size_t GROWTH = 65536;

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

bool readInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem, std::size_t maxBytes)
{
    // O_NONBLOCK: opening a pipe with no writer must not wait; the file is refused below anyway.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat status { };
    if (::fstat(file.get(), &status) != 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = S_ISDIR(status.st_mode) ? "is a folder, not a file" : "is not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(status.st_size) > maxBytes) {
        problem = "is larger than " + megabytes(maxBytes);
        return false;
    }
    // One byte of room past the size shows the end of the file without growing the buffer.
    bytes.assign(static_cast<std::size_t>(status.st_size) + 1, 0);
    std::size_t done = 0;
    for (;;) {
        // A file that grows while it is read gets room for more, up to one byte past the limit.
        if (done == bytes.size())
            bytes.resize(std::min(done + GROWTH, maxBytes + 1));
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
        if (done > maxBytes) {
            problem = "is larger than " + megabytes(maxBytes);
            return false;
        }
    }
    bytes.resize(done);
    return true;
}

std::string escapedInput(std::string_view text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            escaped += "\\\\";
        else if (byte >= 0x20 && byte < 0x7F)
            escaped += c;
        else
            escaped += {'\\', 'x', HEX[byte >> 4], HEX[byte & 15]};
    }
    return escaped;
}

std::string quotedInput(std::string_view text)
{
    if (text.size() <= QUOTED_LENGTH)
        return escapedInput(text);
    return escapedInput(text.substr(0, QUOTED_LENGTH)) + "...";
}

}  // namespace bf
