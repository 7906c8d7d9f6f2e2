// Writing a file the programs make (a screenshot, a state file, the title's text, the icon): the
// whole of it or nothing, never half a file, never a file the program did not make removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace bf {

// The step that hands an output's bytes to the system: write(2) in the programs. A test or the
// fuzzer puts one in its place that fails part-way, as a full disk does.
class OutputChannel {
public:
    OutputChannel() = default;
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;
    virtual ~OutputChannel() = default;

    // As write(2): the number of bytes taken (at least one), or -1 with errno set.
    virtual std::ptrdiff_t write(int descriptor, std::span<const uint8_t> bytes);
};

// The system's own channel.
OutputChannel& systemOutput();

// A channel with room for `room` bytes in all: it takes them, then refuses every byte more with
// ENOSPC.
class FullOutputChannel : public OutputChannel {
public:
    explicit FullOutputChannel(std::size_t room) : room_(room) { }
    std::ptrdiff_t write(int descriptor, std::span<const uint8_t> bytes) override;

private:
    std::size_t room_;
};

// An output as it is written. A new file, or a regular one that is there, is written to a
// temporary file beside it (".NAME.PID.N.tmp", made anew), and takes the path's place when
// placed or closed: until then the path holds what it held. A regular file replaced keeps its
// permissions, a new one gets 0666 less the umask; one the user may not write is not replaced,
// and a symbolic link to one is followed (the link stays). A path that leads to something else (a
// device such as /dev/null or /dev/full, a pipe) is written directly and left in place. A file
// that never took the path's place is removed when the OutputFile goes. Each step gives 0 or the
// errno of what failed.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    int open(const std::string& path);
    int write(std::span<const uint8_t> bytes, OutputChannel& channel = systemOutput());
    // Syncs the file to the disk and gives it the path's place, once; it stays open, written in
    // place from then on.
    int place();
    // Syncs and closes the file, then gives it the path's place if it has not taken it yet.
    int close();
    // Removes a file that has not taken the path's place, and closes it.
    void discard();
    // Whether what is written is at the path: placed, or the device or pipe there.
    bool placed() const;

private:
    int descriptor_ = -1;
    std::string temporary_;  // the temporary file's name until it takes the path's place
    std::string target_;     // the regular file replaced: the path, or where its link leads
};

// Writes bytes as the whole of the file at path, through an OutputFile: the path holds either its
// old contents or all the new ones. True when the whole file is written; else false, with one
// line in problem naming the path and the reason, and the path as it was.
bool writeOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& problem,
    OutputChannel& channel = systemOutput());

// Writes bytes as a new file at the first of names (all in one folder) that is free, never
// replacing anything that is there: written and synced under a temporary name beside the first,
// then given a name only if nothing has it (renameat2's RENAME_NOREPLACE, or a second link where
// the file system has no such rename). Returns the index of the name given; nothing, with one
// line in problem naming the file, when no file could be written.
std::optional<std::size_t> writeNewOutputFile(std::span<const std::string> names, std::span<const uint8_t> bytes,
    std::string& problem, OutputChannel& channel = systemOutput());

}  // namespace bf
