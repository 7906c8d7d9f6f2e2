/*
 * Tests that writing an output file either puts the whole contents in place or leaves what was
 * there untouched. Each test gets its own scratch folder, fills it, calls the writer, then checks
 * the problem text, the contents and the full list of names, which would betray a leftover
 * temporary file. Regular files, links, devices, pipes and folders are tried, and a channel with
 * limited room stands in for a full disk. The last test covers the second writer, which picks a
 * free name from a list and does not replace files.
 */
#include "host/files/output_file.h"

#include "support/case_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bf {
namespace {

namespace fs = std::filesystem;

// Views the string's memory without a copy, so the string must outlive the span. A literal passed
// inside a call is fine: its temporary string lasts until the call has returned.
std::span<const uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A parameterised test's name has a '/' in it.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Left in, the slash would make the name a folder within a folder.
        std::replace(name.begin(), name.end(), '/', '-');
        // Process id and test name together keep tests running at the same time apart. Clearing
        // the folder first removes what an earlier, interrupted process with the same id may have
        // left, which would upset the checks on names().
        dir_ = fs::temp_directory_path() / ("brimfrost-output-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string put(const std::string& name, const std::string& text) const
    {
        // The unnamed stream closes at the end of this statement, so the text is on file before
        // the path is returned.
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names in the scratch folder, temporary files and all.
    std::set<std::string> names() const
    {
        // The iterator skips only "." and "..", so a temporary file whose name starts with a dot
        // is found too.
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            found.insert(entry.path().filename().string());
        return found;
    }

    // A character device made in the scratch folder, or nothing where the test may not make one.
    bool makeDevice(const std::string& name, unsigned minor) const
    {
        // Major 1 holds Linux's memory devices, where minor 3 is null and 7 is full. Making one
        // needs privilege, so a false result is ordinary and the caller has to allow for it.
        return ::mknod(path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    }

    static bool isDevice(const std::string& file, unsigned minor)
    {
        // Comparing both device numbers, not just the name, shows a device that was replaced by a
        // regular file.
        struct stat status { };
        return ::stat(file.c_str(), &status) == 0 && S_ISCHR(status.st_mode) && ::major(status.st_rdev) == 1 &&
            ::minor(status.st_rdev) == minor;
    }

    fs::path dir_;
};

TEST_F(OutputFileTest, ANewFileIsWrittenWholeWithTheUsualPermissions)
{
    // The mask can be read only by setting it, so it is set to a passing value and put back at
    // once. With a mask of 022 the new file must have 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    std::string problem;
    ASSERT_TRUE(writeOutputFile(path("a.json"), bytesOf("{\"frame\": 1}\n"), problem)) << problem;
    EXPECT_EQ(read(path("a.json")), "{\"frame\": 1}\n");
    EXPECT_EQ(fs::status(path("a.json")).permissions(), static_cast<fs::perms>(0666 & ~mask));
    EXPECT_EQ(names(), std::set<std::string>{"a.json"});
    // No bytes at all is still a successful write, and must leave a file of size 0.
    ASSERT_TRUE(writeOutputFile(path("empty"), {}, problem)) << problem;
    EXPECT_EQ(fs::file_size(path("empty")), 0u);
}

TEST_F(OutputFileTest, AFileReplacedKeepsItsPermissionsAndAnyLinkToIt)
{
    // The old text is longer than the new, so a write over it without truncation would leave a
    // tail behind.
    put("old.png", "an old picture, longer than the new one");
    fs::permissions(path("old.png"), static_cast<fs::perms>(0640));
    fs::create_symlink("old.png", path("latest.png"));
    std::string problem;
    // The write goes to the link's name. Renaming a new file onto that name would destroy the link
    // and leave old.png with its old text.
    ASSERT_TRUE(writeOutputFile(path("latest.png"), bytesOf("new"), problem)) << problem;
    EXPECT_EQ(read(path("old.png")), "new");
    EXPECT_TRUE(fs::is_symlink(path("latest.png")));
    EXPECT_EQ(fs::status(path("old.png")).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(names(), (std::set<std::string>{"latest.png", "old.png"}));
}

// Replacing a file by a rename needs write permission on the folder only, so the file's own 0444
// has to be respected separately by the writer.
TEST_F(OutputFileTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    put("kept.json", "kept");
    fs::permissions(path("kept.json"), static_cast<fs::perms>(0444));
    std::string problem;
    EXPECT_FALSE(writeOutputFile(path("kept.json"), bytesOf("new"), problem));
    EXPECT_EQ(problem, path("kept.json") + ": cannot be written: Permission denied");
    EXPECT_EQ(read(path("kept.json")), "kept");
    EXPECT_EQ(names(), std::set<std::string>{"kept.json"});
}

// A disk that fills at any point of the write: the file there before is as it was, a new one is
// not there at all, and no temporary file is left beside them.
struct PartWayCase {
    const char* name;
    // Bytes that fit before the disk is full, out of the 100000 written: 99999 fails on the very
    // last one.
    std::size_t room;
    bool existed;
};

class OutputFilePartWay : public OutputFileTest, public ::testing::WithParamInterface<PartWayCase> { };

TEST_P(OutputFilePartWay, KeepsTheOldFileAndNoTemporary)
{
    const std::string contents(100000, 'n');
    const std::string old = "the old state file\n";
    if (GetParam().existed)
        put("s.json", old);
    // Passed as the writer's last argument, in place of its default channel, so the failure comes
    // at a chosen byte without filling a real disk.
    FullOutputChannel full(GetParam().room);
    std::string problem;
    EXPECT_FALSE(writeOutputFile(path("s.json"), bytesOf(contents), problem, full));
    EXPECT_EQ(problem, path("s.json") + ": cannot be written: No space left on device");
    if (GetParam().existed) {
        EXPECT_EQ(read(path("s.json")), old);
        EXPECT_EQ(names(), std::set<std::string>{"s.json"});
    } else {
        EXPECT_TRUE(names().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, OutputFilePartWay,
    ::testing::Values(PartWayCase{"NothingOverAFile", 0, true}, PartWayCase{"OneByteOverAFile", 1, true},
        PartWayCase{"HalfOverAFile", 50000, true}, PartWayCase{"AllButOneOverAFile", 99999, true},
        PartWayCase{"NothingAsANewFile", 0, false}, PartWayCase{"HalfAsANewFile", 50000, false}),
    test::CaseName{});

// Devices are written as they are and never replaced or removed, whether the write succeeds (the
// null device) or fails (the full one): private ones where the test may make them, and the
// system's where the writer could not remove them (as root it could, and a faulty writer would
// leave the system without them).
TEST_F(OutputFileTest, ADeviceIsWrittenInPlaceAndLeftThere)
{
    std::vector<std::string> folders;
    // Both devices are needed before the scratch folder counts. If the first cannot be made, the
    // second is not tried.
    if (makeDevice("full", 7) && makeDevice("null", 3))
        folders.push_back(dir_.string());
    if (::access("/dev", W_OK) != 0)
        folders.emplace_back("/dev");
    // With no folder the loop would run zero times and the test would pass having tried nothing.
    ASSERT_FALSE(folders.empty());
    for (const std::string& folder : folders) {
        std::string problem;
        EXPECT_FALSE(writeOutputFile(folder + "/full", bytesOf("a picture"), problem));
        EXPECT_EQ(problem, folder + "/full: cannot be written: No space left on device");
        EXPECT_TRUE(writeOutputFile(folder + "/null", bytesOf("a picture"), problem)) << problem;
        EXPECT_TRUE(isDevice(folder + "/full", 7)) << folder;
        EXPECT_TRUE(isDevice(folder + "/null", 3)) << folder;
    }
    // The first entry is the scratch folder only when both private devices were made. The names in
    // /dev are not ours to list.
    if (folders.front() == dir_.string()) {
        EXPECT_EQ(names(), (std::set<std::string>{"full", "null"}));
    }
}

TEST_F(OutputFileTest, APipeIsWrittenInPlace)
{
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // The reader has to come first: a non-blocking open for reading returns without a writer, and
    // once it is there a writer's open need not wait for one.
    const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string problem;
    EXPECT_TRUE(writeOutputFile(path("pipe"), bytesOf("a title"), problem)) << problem;
    std::string got(16, '\0');
    // A failed read gives -1, which would turn into a huge size; it is held at 0 so that the
    // comparison below fails instead. Here 7 bytes come back and 16 shrink to 7.
    got.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(reader, got.data(), got.size()))));
    ::close(reader);
    EXPECT_EQ(got, "a title");
    EXPECT_TRUE(fs::is_fifo(path("pipe")));
    EXPECT_EQ(names(), std::set<std::string>{"pipe"});
}

TEST_F(OutputFileTest, WhatCannotTakeAFileIsNamedAndLeftAlone)
{
    struct Case {
        std::string path;
        const char* reason;
    };
    // The folder is given contents so that the test can see they survive the refused write.
    fs::create_directories(path("folder/inside"));
    put("plain", "a file");
    const Case cases[] = {
        {path("folder"), "Is a directory"},
        {path("missing/a.png"), "No such file or directory"},
        {path("plain/a.png"), "Not a directory"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(writeOutputFile(c.path, bytesOf("x"), problem)) << c.path;
        EXPECT_EQ(problem, c.path + ": cannot be written: " + c.reason);
    }
    EXPECT_TRUE(fs::is_directory(path("folder/inside")));
    EXPECT_EQ(read(path("plain")), "a file");
    EXPECT_EQ(names(), (std::set<std::string>{"folder", "plain"}));
}

// F12's rule: a new file at the first free name, whatever holds the names before it.
TEST_F(OutputFileTest, ANewFileTakesTheFirstFreeNameAndReplacesNothing)
{
    const std::vector<std::string> shots = {path("a.png"), path("a-2.png"), path("a-3.png"), path("a-4.png")};
    put("a.png", "mine");
    // A link to nothing still holds its name. A check that follows links would take it for free,
    // and writing through it would create "nowhere", which the list of names below would show.
    fs::create_symlink("nowhere", path("a-2.png"));
    fs::create_directory(path("a-3.png"));
    std::string problem;
    const auto taken = writeNewOutputFile(shots, bytesOf("shot"), problem);
    ASSERT_TRUE(taken) << problem;
    // The result is an index from 0 into the names given, so 3 means a-4.png.
    EXPECT_EQ(*taken, 3u);
    EXPECT_EQ(read(path("a-4.png")), "shot");
    EXPECT_EQ(read(path("a.png")), "mine");
    EXPECT_TRUE(fs::is_symlink(path("a-2.png")));
    EXPECT_EQ(names(), (std::set<std::string>{"a.png", "a-2.png", "a-3.png", "a-4.png"}));

    // The first call filled the last free name, so the same list now has none left, and the
    // problem names its last entry.
    EXPECT_FALSE(writeNewOutputFile(shots, bytesOf("shot"), problem));
    EXPECT_EQ(problem, path("a-4.png") + ": taken, like every name before it");
    EXPECT_EQ(read(path("a-4.png")), "shot");
    FullOutputChannel full(2);
    EXPECT_FALSE(writeNewOutputFile(std::vector<std::string>{path("b.png")}, bytesOf("shot"), problem, full));
    EXPECT_EQ(problem, path("b.png") + ": cannot be written: No space left on device");
    // Only 2 of the 4 bytes fitted, so b.png must be gone again and the four earlier names remain.
    EXPECT_EQ(names().size(), 4u);
}

}  // namespace
}  // namespace bf
