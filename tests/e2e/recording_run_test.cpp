// Recording and replaying whole runs of brimfrost-run.
#include "run_support.h"
#include "support/case_name.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

namespace bf::test {
namespace {

namespace fs = std::filesystem;

// A file of the golden runs, beside this test's source.
fs::path goldenFile(const std::string& name)
{
    // The path is built from where the compiler found this source: two steps up from
    // tests/e2e/recording_run_test.cpp is tests, then down into golden. The source tree must still
    // be there when the tests run.
    return fs::path(__FILE__).parent_path().parent_path() / "golden" / name;
}

// A golden file's bytes, read in binary so that nothing in a recording is translated. A file that
// cannot be opened gives an empty string here, not a failure.
std::string goldenBytes(const std::string& name)
{
    std::ifstream in(goldenFile(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A recording taken apart into its records, read here apart from the program: each record's type
// and the bytes that follow it (for a 30 or 31 record, without its checksum), and put together
// again with every checksum worked out anew.
struct Records {
    // The body keeps a record's own number or length bytes as they were read, so bytes() can write
    // type and body straight back. A test that changes a body must therefore supply those bytes
    // already encoded.
    struct Record {
        uint8_t type;
        std::string body;
    };
    // The first ten bytes: the eight of the signature, then the format number, whose first byte is
    // at index 8. No checksum covers them.
    std::string header;
    std::vector<Record> records;

    explicit Records(const std::string& bytes) : header(bytes.substr(0, 10))
    {
        std::size_t at = header.size();
        // Reads a number stored seven bits a byte, lowest bits first, the top bit set on every
        // byte but the last, and moves `at` past it. AC 02 gives 0x2C + (2 << 7) = 300. A number
        // cut off by the end of the bytes throws, through at().
        const auto varint = [&] {
            const std::size_t start = at;
            uint32_t value = 0;
            for (int shift = 0;; shift += 7) {
                const auto byte = static_cast<uint8_t>(bytes.at(at++));
                value |= uint32_t{byte & 0x7Fu} << shift;
                if ((byte & 0x80) == 0)
                    return std::pair(value, bytes.substr(start, at - start));
            }
        };
        // The type alone says how long a record is, so a type with the wrong length here would put
        // every later record out of step. Checksums are skipped and not tested: the input is taken
        // to be a well-formed recording.
        while (at < bytes.size()) {
            const auto type = static_cast<uint8_t>(bytes[at++]);
            const std::size_t start = at;
            if (type == 0x10) {
                // A clock reading has a fixed size, the four bytes of a float with the lowest
                // first: 00 00 20 41 is 10.0.
                at += 4;
            } else if (type == 0x20) {
                // The right side runs first, as C++17 orders it: varint() moves `at` past the
                // length, and only then is the length added, which skips the bytes it counts.
                at += varint().first;
            } else if (type == 0x31) {
                // The closing record has one byte: 1 where the game ended, 2 where the run was
                // stopped.
                ++at;
            } else {
                // What is left, 21 and 30 among them, is a single number: how many askings found
                // no byte, or the frame's number.
                varint();
            }
            records.push_back({type, bytes.substr(start, at - start)});
            if (type == 0x30 || type == 0x31)
                at += 4;
        }
    }

    // Writes the recording again from the records as they now stand. Because the checksums follow
    // the altered records, a replay gets past them and meets the alteration itself, which is what
    // the tests are after.
    std::string bytes() const
    {
        std::string out = header;
        std::size_t checkpoint = out.size();
        for (const Record& record : records) {
            out += static_cast<char>(record.type);
            out += record.body;
            if (record.type != 0x30 && record.type != 0x31)
                continue;
            // The checksum runs from just after the previous one, or after the header for the
            // first, through the 30 or 31 record itself. The pointer is taken afresh each time,
            // since appending to `out` may move its bytes.
            const auto* from = reinterpret_cast<const Bytef*>(out.data() + checkpoint);
            const auto crc = static_cast<uint32_t>(crc32(0L, from, static_cast<uInt>(out.size() - checkpoint)));
            // Lowest byte first, whatever the byte order of the machine.
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>(crc >> (8 * i));
            // Set after the four checksum bytes are added, so that they are not counted into the
            // next stretch.
            checkpoint = out.size();
        }
        return out;
    }

    // Where frame f's records begin and end (its 30 record included); f past the last frame: the
    // records of the end.
    std::pair<std::size_t, std::size_t> frame(int f) const
    {
        // Frames are counted from 1 by the 30 records met, not by the numbers those records carry.
        // The result is a half-open range of indices into `records`, and it goes stale once
        // records are inserted or erased before or inside it.
        std::size_t begin = 0;
        int number = 1;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].type != 0x30)
                continue;
            if (number++ == f)
                return {begin, i + 1};
            begin = i + 1;
        }
        // No 30 record closes this stretch, so it runs to the end of the records, the 31 record
        // included. Asking for frames() + 1 gives it.
        return {begin, records.size()};
    }

    int frames() const
    {
        return static_cast<int>(
            std::count_if(records.begin(), records.end(), [](const Record& record) { return record.type == 0x30; }));
    }
};

// The body of a 30 record for this frame, the reverse of the reading in Records. For 300 the low
// eight bits of 300 | 0x80 are AC, then 300 >> 7 leaves 2, so the bytes are AC 02.
std::string frameNumber(int frame)
{
    std::string bytes;
    auto value = static_cast<uint32_t>(frame);
    for (; value >= 0x80; value >>= 7)
        bytes += static_cast<char>(value | 0x80);
    return bytes + static_cast<char>(value);
}

constexpr const char* KEYS = "# walk, turn, fire both weapons, cheat\n"
                             "1 E0 48\n40 E0 4B 1D\n70 E0 CB 9D\n90 03\n91 83 1D\n150 9D 24\n151 A4\n200 E0 C8\n";

class RecordingRunTest : public RunnerTest { };

TEST_F(RecordingRunTest, AReplayPlaysTheSameGameAsTheRecordedRun)
{
    writeFile("keys.txt", KEYS);
    // The clock and the time step are given to this run alone. The replay below is told neither,
    // so it can only match if it takes the clock from the recording. The state at frame 150
    // catches a game that strays and still ends alike.
    const RunResult recorded = run("--frames 300 --clock 50000 --dt 0.02 --input keys.txt --record r.rec "
                                   "--state 150:a150.json --state end:a.json --shot end:a.png --summary");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const RunResult replayed =
        run("--replay r.rec --state 150:b150.json --state end:b.json --shot end:b.png --summary");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(readFile("b150.json"), readFile("a150.json"));
    EXPECT_EQ(readFile("b.json"), readFile("a.json"));
    EXPECT_EQ(readFile("b.png"), readFile("a.png"));
    EXPECT_EQ(readJson("b.json")["frame"], 300);

    // A game that ended replays its end sequence too; a re-recording of a replay is the same file.
    writeFile("esc.txt", "20 01\n21 81\n");
    // The two lines of keys come well before frame 100, so the game is over before the frame limit
    // could stop it.
    ASSERT_EQ(run("--frames 100 --input esc.txt --record esc.rec --summary").exitCode, 0);
    const RunResult ended = run("--replay esc.rec --record again.rec --summary");
    EXPECT_NE(ended.out.find("\"outcome\":\"lost\""), std::string::npos) << ended.out;
    EXPECT_EQ(readFile("again.rec"), readFile("esc.rec"));
}

TEST_F(RecordingRunTest, ACutRecordingReplaysToItsLastCompleteFrame)
{
    writeFile("keys.txt", KEYS);
    ASSERT_EQ(run("--frames 300 --input keys.txt --record r.rec").exitCode, 0);
    const std::string whole = readFile("r.rec");
    // Half the bytes fall at no chosen place, most likely inside a record. The test therefore
    // reads the number of frames from the final state and bounds it loosely, between 100 and 200
    // of the 300.
    writeFile("cut.rec", whole.substr(0, whole.size() / 2));
    // A plain run that records nothing, to compare the first frame of the cut replay with.
    ASSERT_EQ(run("--frames 300 --input keys.txt --state 1:a1.json").exitCode, 0);

    const RunResult cut = run("--replay cut.rec --state end:cut.json --state 1:b1.json --summary");
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    const int frames = readJson("cut.json")["frame"];
    EXPECT_GT(frames, 100);
    EXPECT_LT(frames, 200);
    // A cut recording is still played: the exit status is 0, and the line on standard error is the
    // only sign of the cut.
    EXPECT_EQ(cut.err,
        "brimfrost-run: cut.rec: cut short; replayed to its last complete frame, " + std::to_string(frames) + "\n");
    EXPECT_NE(cut.out.find("\"outcome\":\"running\""), std::string::npos) << cut.out;
    EXPECT_EQ(readFile("b1.json"), readFile("a1.json"));
}

TEST_F(RecordingRunTest, FilesThatAreNotWholeRecordingsAreRefusedInOneLine)
{
    writeFile("keys.txt", KEYS);
    ASSERT_EQ(run("--frames 50 --input keys.txt --record r.rec").exitCode, 0);
    std::string newer = readFile("r.rec");
    // Byte 8 starts the format number. It lies before the stretch the checksums cover, so the file
    // is refused for its format and not as damaged.
    newer[8] = 2;
    std::string damaged = readFile("r.rec");
    // One bit flipped past the ten-byte header, among the records. The frame it falls in depends
    // on the recording, so the expected line below stops short of the number.
    damaged[40] = static_cast<char>(damaged[40] ^ 0x10);
    writeFile("empty.rec", "");
    // Of these bytes 44 is a printable D, so the expected line shows it bare between two escaped
    // ones.
    writeFile("random.rec", "\x13\x9a\x44\xf0 some bytes that are no recording at all");
    writeFile("terminal.rec", "\x1b]0;a title of its own\x07\x1b[2J");
    writeFile("newer.rec", newer);
    writeFile("damaged.rec", damaged);
    // The literal is split because B is a hexadecimal digit: written together, "\x89BFR" would
    // take the B and the F into the escape.
    writeFile("signature.rec",
        "\x89"
        "BFR");
    // One record that once replayed for half a minute: 2^32 - 1 askings that found no byte.
    writeFile("wait.rec", readFile("r.rec").substr(0, 10).append("\x21\xff\xff\xff\xff\x0f"));
    fs::create_directory(path("folder.rec"));
    // Grown to one byte over the limit, 67108864 + 1. This has to come after the files above are
    // made, since they are cut from r.rec while it is still a good recording.
    fs::resize_file(path("r.rec"), (std::uintmax_t{64} << 20) + 1);
    // Each problem is only the beginning of the expected line, so system wording or a frame number
    // may follow it.
    const struct {
        const char* file;
        const char* problem;
    } cases[] = {
        {"empty.rec", "empty.rec: is empty"},
        {"random.rec", "random.rec: is not a Brimfrost recording: it begins \"\\x13\\x9AD\\xF0 some bytes"},
        {"terminal.rec", "terminal.rec: is not a Brimfrost recording: it begins \"\\x1B]0;a title of its own\\x07"},
        {"newer.rec", "newer.rec: was recorded in format 2, newer than this Brimfrost reads (1)"},
        {"damaged.rec", "damaged.rec: damaged in frame "},
        {"signature.rec", "signature.rec: is cut short in its signature"},
        {"wait.rec", "wait.rec: damaged in frame 1: more than 268435456 askings that found no keyboard byte"},
        {"missing.rec", "missing.rec: cannot be read"},
        {"folder.rec", "folder.rec: is a folder, not a file"},
        {"/dev/zero", "/dev/zero: is not a regular file"},
        {"r.rec", "r.rec: is larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        const RunResult result = run(std::string("--replay ") + c.file + " --summary");
        EXPECT_EQ(result.exitCode, 2) << c.file;
        EXPECT_EQ(result.out, "") << c.file;
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the expected text.
        EXPECT_EQ(result.err.rfind(std::string("brimfrost-run: ") + c.problem, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // The last byte, the newline, is left out. All before it must be printable ASCII, so
        // escape bytes from the random and terminal files cannot pass through.
        EXPECT_TRUE(std::all_of(result.err.begin(), result.err.end() - 1, [](char b) { return b >= 0x20 && b < 0x7F; }))
            << c.file;
    }
    const RunResult mixed = run("--replay r.rec --dt 0.1");
    EXPECT_EQ(mixed.exitCode, 2);
}

class RecordingFileTest : public RunnerTest {
protected:
    // A run of 300 frames with keys, recorded into `target`, after `before` in the shell.
    RunResult record(const std::string& target, const std::string& before = "") const
    {
        // `before` comes after the cd and ahead of the program in the same shell, so a limit set
        // there holds for the program and ends with that shell.
        const std::string command = "cd '" + path("").string() + "' && " + before + "'" +
            programBeside("brimfrost-run") + "' --frames 300 --input keys.txt --record " + target +
            " > stdout.txt 2> stderr.txt < /dev/null";
        const int status = std::system(command.c_str());
        // A program killed by a signal gives -1, which no test here expects, so it cannot pass for
        // an ordinary failure.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile("stdout.txt"), readFile("stderr.txt")};
    }
};

// A file there before is replaced by the whole recording, keeping its permissions; nothing is left
// beside it.
TEST_F(RecordingFileTest, ARecordingReplacesAFileThereBefore)
{
    writeFile("keys.txt", KEYS);
    writeFile("r.rec", "the old file\n");
    // These permissions, 0640, are unlike the 0644 or 0600 a new file commonly gets, so a
    // replacement that failed to copy them would show.
    fs::permissions(path("r.rec"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const RunResult recorded = record("r.rec");
    EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
    EXPECT_EQ(recorded.err, "");
    // The parentheses around the set are needed: the preprocessor does not see braces as grouping
    // and would split the macro's arguments at the comma.
    EXPECT_EQ(names(), (std::set<std::string>{"keys.txt", "r.rec"}));
    EXPECT_EQ(fs::status(path("r.rec")).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readFile("r.rec").substr(0, 8),
        "\x89"
        "BFREC\r\n");
    // The signature alone would not show that the file is complete, so it is replayed to its 300th
    // frame.
    const RunResult replayed = run("--replay r.rec --state end:end.json");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(readJson("end.json")["frame"], 300);
}

// Until its first flush the recording has not taken the path's place: a run that fails before,
// or a disk that fills, leaves the file there as it was and nothing beside it.
TEST_F(RecordingFileTest, ARecordingThatFailsLeavesTheFileThereBefore)
{
    writeFile("keys.txt", KEYS);
    Records walk(goldenBytes("walk.rec"));
    // The first thing recorded becomes a clock reading of 10.0 where the game asks for keyboard
    // bytes. The length 4 must be given, since the text begins with a zero byte and would
    // otherwise be taken as empty.
    walk.records.front() = {0x10, std::string("\x00\x00\x20\x41", 4)};
    writeFile("differs.rec", walk.bytes());
    const struct {
        const char* name;
        std::string arguments;
        std::string before;
        std::string err;
    } cases[] = {
        {"a replay that differs", "--replay differs.rec --record r.rec", "",
            "brimfrost-run: differs.rec: the game takes keyboard bytes where the clock was read in frame 1\n"},
        // A file size limit, its signal ignored, stands in for a full disk: 512 bytes, less than
        // the header and the first 300 frames.
        {"a disk that fills", "--frames 300 --input keys.txt --record r.rec", "ulimit -f 1 && trap '' XFSZ && ",
            "brimfrost-run: r.rec: cannot be written: File too large\n"},
    };
    for (const auto& c : cases) {
        // Written again for each case, so that one case cannot spoil the old file for the next.
        writeFile("r.rec", "the old file\n");
        const std::string command = "cd '" + path("").string() + "' && " + c.before + "'" +
            programBeside("brimfrost-run") + "' " + c.arguments + " > stdout.txt 2> stderr.txt < /dev/null";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << c.name;
        EXPECT_EQ(readFile("stderr.txt"), c.err) << c.name;
        EXPECT_EQ(readFile("r.rec"), "the old file\n") << c.name;
        EXPECT_EQ(names(), (std::set<std::string>{"differs.rec", "keys.txt", "r.rec"})) << c.name;
    }
}

// A device is written as it is and stays; a path the recording cannot be made at is one line, and
// the game does not start.
TEST_F(RecordingFileTest, DevicesAreWrittenInPlaceAndBadPathsRefused)
{
    writeFile("keys.txt", KEYS);
    const RunResult null = record("/dev/null");
    EXPECT_EQ(null.exitCode, 0) << null.err;
    EXPECT_EQ(null.err, "");

    // A full device of the test's own where it may make one, else the system's, which a
    // recording that replaced or removed it could not harm unless run as root.
    std::string full = "full";
    // Making a device needs a privilege the test may not have. Device 1, 7 is the one Linux gives
    // to /dev/full.
    if (::mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        full = "/dev/full";
    const RunResult filled = record(full);
    EXPECT_EQ(filled.exitCode, 1);
    EXPECT_EQ(filled.err, "brimfrost-run: " + full + ": cannot be written: No space left on device\n");
    struct stat status { };
    ASSERT_EQ(::stat(path(full).c_str(), &status), 0);
    // Still a character device, so the recording neither removed it nor put a regular file in its
    // place.
    EXPECT_TRUE(S_ISCHR(status.st_mode));

    fs::create_directory(path("folder"));
    for (const auto& [target, reason] :
        {std::pair("missing/r.rec", "No such file or directory"), std::pair("folder", "Is a directory")}) {
        // With --summary a game that had run would print a line, so the empty output shows that
        // none was played.
        const RunResult refused = run(std::string("--summary --record ") + target);
        EXPECT_EQ(refused.exitCode, 1) << target;
        EXPECT_EQ(refused.out, "") << target;
        EXPECT_EQ(refused.err, std::string("brimfrost-run: ") + target + ": cannot be written: " + reason + "\n");
    }
    const std::set<std::string> left = full == "full" ? std::set<std::string>{"folder", "full", "keys.txt"}
                                                      : std::set<std::string>{"folder", "keys.txt"};
    EXPECT_EQ(names(), left);
    // A temporary file made inside the folder, before the path was found to be one, would be seen
    // here.
    EXPECT_TRUE(fs::is_empty(path("folder")));
}

// A file's name in a line is shown whole, its bytes outside printable ASCII escaped: none of them
// reaches the terminal as it is.
TEST_F(RecordingFileTest, FileNamesInItsLinesAreEscaped)
{
    Records walk(goldenBytes("walk.rec"));
    // Taken before the first record is altered, so the cut file is half of a good recording and
    // fails only by being short.
    const std::string whole = walk.bytes();
    walk.records.front() = {0x10, std::string("\x00\x00\x20\x41", 4)};
    writeFile("differs\x1b]0;x\x07.rec", walk.bytes());
    writeFile("cut\x1b.rec", whole.substr(0, whole.size() / 2));
    const struct {
        const char* arguments;
        int exitCode;
        const char* err;
    } cases[] = {
        {"--replay 'differs\x1b]0;x\x07.rec'", 1,
            "brimfrost-run: differs\\x1B]0;x\\x07.rec: the game takes keyboard bytes where the clock was read in "
            "frame 1\n"},
        {"--replay 'cut\x1b.rec' --frames 100", 0, ""},
        {"--replay 'missing\x07.rec'", 2,
            "brimfrost-run: missing\\x07.rec: cannot be read: No such file or directory\n"},
        {"--record 'missing/\x1b.rec'", 1,
            "brimfrost-run: missing/\\x1B.rec: cannot be written: No such file or directory\n"},
    };
    // The cut file with --frames 100 expects no line at all: the run stops before it comes to the
    // cut.
    for (const auto& c : cases) {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(result.err, c.err);
    }
    // The same cut file without a frame limit. Now the cut is reached and reported, with the name
    // escaped.
    const RunResult cut = run("--replay 'cut\x1b.rec'");
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_EQ(cut.err.rfind("brimfrost-run: cut\\x1B.rec: cut short; replayed to its last complete frame, ", 0), 0u)
        << cut.err;
}

// A golden run's recording altered after it was made, its checksums put right, and how its replay
// ends: exactly as the recording says, or refused with one line. `line` gets the recording's
// frames, as made.
struct AlteredRecording {
    std::string name;
    const char* golden;
    std::function<void(Records&)> alter;
    const char* options;
    // 0 where the replay runs as recorded, 1 where the game and the recording part during play, 2
    // where the recording is refused as damaged.
    int exitCode;
    // An empty string means that nothing at all may be written to standard error.
    std::function<std::string(int frames)> line;
    bool reRecordedTheSame;  // --record during the replay writes the altered file again
};

// GoogleTest finds this by the type of its argument and prints the name, where it would otherwise
// print the bytes of the object.
void PrintTo(const AlteredRecording& c, std::ostream* out) { *out << c.name; }

class AlteredRun : public RunnerTest, public ::testing::WithParamInterface<AlteredRecording> { };

TEST_P(AlteredRun, ReplaysOrIsRefused)
{
    const AlteredRecording& c = GetParam();
    Records records(goldenBytes(std::string(c.golden) + ".rec"));
    // Counted before the alteration, because the expected lines speak of the recording as made and
    // an alteration may add frames.
    const int frames = records.frames();
    c.alter(records);
    const std::string file = std::string(c.golden) + ".rec";
    writeFile(file, records.bytes());
    const RunResult result = run("--replay " + file + " " + c.options + " --record again.rec");
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const std::string line = c.line(frames);
    EXPECT_EQ(result.err, line.empty() ? "" : "brimfrost-run: " + file + ": " + line + "\n");
    if (c.reRecordedTheSame) {
        EXPECT_EQ(readFile("again.rec"), readFile(file));
    }
}

// Frame f's records less its own 30 record, and where they begin.
std::vector<Records::Record> askingsOf(const Records& records, int f)
{
    // The range's last record is dropped as the frame's own 30, so f must be a frame that was
    // completed; past the last frame the record lost would be the 31.
    const auto [begin, end] = records.frame(f);
    return {records.records.begin() + static_cast<long>(begin), records.records.begin() + static_cast<long>(end - 1)};
}

// The walk recording was stopped and closes with 2, the loss recording ended and closes with 1.
// The first two cases only turn that byte round, leaving the play itself as recorded.
const AlteredRecording ALTERED_RECORDINGS[] = {
    {"EndedWhereItWasStopped", "walk", [](Records& r) { r.records.back().body = "\x01"; }, "", 1,
        [](int frames) {
            return "the game played on after frame " + std::to_string(frames) + ", where the recorded game ended";
        },
        false},
    {"StoppedWhereItEnded", "loss", [](Records& r) { r.records.back().body = "\x02"; }, "", 1,
        [](int frames) {
            return "the game ended in frame " + std::to_string(frames) + ", where the recorded run was stopped";
        },
        false},
    {"TwoFramesSwapped", "win",
        [](Records& r) {
            // Both frames are copied before anything is erased. Their askings change places while
            // each 30 record keeps its own, so the frame numbers still rise 100, 101 and the file
            // is not refused for their order.
            const std::vector<Records::Record> hundred = askingsOf(r, 100);
            const std::vector<Records::Record> next = askingsOf(r, 101);
            const std::size_t at = r.frame(100).first;
            std::vector<Records::Record> swapped = next;
            swapped.push_back(r.records[r.frame(100).second - 1]);
            swapped.insert(swapped.end(), hundred.begin(), hundred.end());
            swapped.push_back(r.records[r.frame(101).second - 1]);
            r.records.erase(
                r.records.begin() + static_cast<long>(at), r.records.begin() + static_cast<long>(r.frame(101).second));
            // `at` is an index and still holds after the erase, where an iterator would not.
            r.records.insert(r.records.begin() + static_cast<long>(at), swapped.begin(), swapped.end());
        },
        "", 1,
        [](int frames) {
            // The line names the last frame, not 100 or 101: the swap passes at first and shows
            // only when the game fails to end where the recorded one did.
            return "the game played on after frame " + std::to_string(frames) + ", where the recorded game ended";
        },
        false},
    {"NinetyNineFramesUnplayed", "loss",
        [](Records& r) {
            const int frames = r.frames();
            const std::vector<Records::Record> last = askingsOf(r, frames);
            // The closing record becomes the 30 of one further frame, which takes the end's
            // askings as its own. The loop then adds frames + 2 to frames + 99, another 98, making
            // 99 in all, and a new 31 closes the file.
            r.records.back() = {0x30, frameNumber(frames + 1)};
            for (int f = frames + 2; f <= frames + 99; ++f) {
                r.records.insert(r.records.end(), last.begin(), last.end());
                r.records.push_back({0x30, frameNumber(f)});
            }
            r.records.push_back({0x31, "\x01"});
        },
        "", 1,
        [](int frames) {
            return "the game ended in frame " + std::to_string(frames) +
                ", where the recorded game played on to frame " + std::to_string(frames + 99);
        },
        false},
    {"AskingsLeftInItsEnd", "loss",
        [](Records& r) {
            // One more asking just before the closing record. The game has ended by then and never
            // asks for it, so it is left over.
            r.records.insert(r.records.end() - 1, {0x21, "\x05"});
        },
        "", 1,
        [](int frames) {
            return "the game asked less of the host after frame " + std::to_string(frames) + " than was recorded";
        },
        false},
    {"AFrameAfterItsLastThatDiffers", "walk",
        [](Records& r) {
            // The same record put into a recording that was stopped. Here the game is still
            // running, so the record opens a further frame, and the game's first asking there is
            // of another kind.
            r.records.insert(r.records.end() - 1, {0x21, "\x05"});
        },
        "", 1,
        [](int frames) {
            return "the game reads the clock where keyboard bytes were taken in frame " + std::to_string(frames + 1);
        },
        false},
    {"AReadingThatIsNotANumber", "walk",
        [](Records& r) {
            const auto [begin, end] = r.frame(300);
            const auto reading =
                std::find_if(r.records.begin() + static_cast<long>(begin), r.records.begin() + static_cast<long>(end),
                    [](const Records::Record& record) { return record.type == 0x10; });
            // 00 00 C0 7F, lowest byte first, is 7FC00000, a float that is not a number. Its
            // checksum is right, so only a check of the value itself can refuse it.
            reading->body = std::string("\x00\x00\xC0\x7F", 4);
        },
        "", 2,
        [](int) {
            return std::string("damaged in frame 300: a clock reading that is not a time of day (0 to 86400 seconds)");
        },
        false},
    {"StoppedByItsFrames", "walk", [](Records&) {}, "--frames 300", 0, [](int) { return std::string(); }, false},
    {"StoppedInTheMiddleOfAFrame", "walk",
        [](Records& r) {
            const auto [begin, end] = r.frame(r.frames());
            // Keeps the first half of the last frame and the 31 record, dropping the frame's 30.
            // With a frame at 10 to 16, records 13 to 15 go. Recording the replay must give this
            // unfinished frame back byte for byte.
            r.records.erase(r.records.begin() + static_cast<long>(begin + (end - begin) / 2), r.records.end() - 1);
        },
        "", 0, [](int) { return std::string(); }, true},
    {"StoppedInTheMiddleOfItsEnd", "loss",
        [](Records& r) {
            const auto [begin, end] = r.frame(r.frames() + 1);
            r.records.erase(r.records.begin() + static_cast<long>(begin + (end - begin) / 2), r.records.end() - 1);
            // The loss recording closed with 1, but with half its end gone the game can no longer
            // finish, so the record has to say that it was stopped.
            r.records.back().body = "\x02";
        },
        "", 0, [](int) { return std::string(); }, true},
};

INSTANTIATE_TEST_SUITE_P(Golden, AlteredRun, ::testing::ValuesIn(ALTERED_RECORDINGS), CaseName());

// A golden run as tests/golden/cases.txt gives it: its name and the options it is recorded with,
// its key script named where it lies.
struct GoldenRun {
    std::string name;
    // Begins with a space, as each word is appended behind one, so it can be followed directly by
    // further options.
    std::string options;
};

std::vector<GoldenRun> goldenRuns()
{
    std::vector<GoldenRun> runs;
    std::istringstream lines(goldenBytes("cases.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        GoldenRun run;
        words >> run.name;
        for (std::string word; words >> word;) {
            // A key script is named in cases.txt by its file name alone, so a word such as
            // walk.input becomes its full path in the golden folder. The quotes keep a path with
            // spaces one word. The size test keeps the substr from starting before the word.
            if (word.size() > 6 && word.substr(word.size() - 6) == ".input")
                word = "'" + goldenFile(word).string() + "'";
            run.options.append(" ").append(word);
        }
        runs.push_back(run);
    }
    return runs;
}

class GoldenRecordingTest : public RunnerTest, public ::testing::WithParamInterface<GoldenRun> { };

void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

// Recorded anew from its key script, a golden run is its kept recording byte for byte; replayed
// and recorded again, the same once more.
TEST_P(GoldenRecordingTest, RecordsTheSameBytesAnewAndFromItsReplay)
{
    const std::string kept = goldenBytes(GetParam().name + ".rec");
    const RunResult recorded = run(GetParam().options + " --record anew.rec");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    // Any change in what the game asks of the host, or in how it is written down, shows here. If
    // such a change is meant, the kept recordings have to be made again.
    EXPECT_EQ(readFile("anew.rec"), kept);
    // The run's own options are not passed: the recording must be enough by itself.
    const RunResult replayed =
        run("--replay '" + goldenFile(GetParam().name + ".rec").string() + "' --record again.rec");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(readFile("again.rec"), kept);
}

// Replayed with every view drawn by the renderer's checked form, a golden run plays the same game
// to the same end: the same recording again, and the same end state and last picture as the fast
// replay's.
TEST_P(GoldenRecordingTest, ReplaysTheSameWithTheCheckedRender)
{
    const std::string replay = "--replay '" + goldenFile(GetParam().name + ".rec").string() + "'";
    // The reference for the comparison, made by this same build, so the picture and the state need
    // no kept files.
    const RunResult fast = run(replay + " --state end:fast.json --shot end:fast.png --summary");
    ASSERT_EQ(fast.exitCode, 0) << fast.err;
    const RunResult checked =
        run(replay + " --checked-render --record again.rec --state end:checked.json --shot end:checked.png --summary");
    ASSERT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.err, "");
    EXPECT_EQ(checked.out, fast.out);
    EXPECT_EQ(readFile("again.rec"), goldenBytes(GetParam().name + ".rec"));
    EXPECT_EQ(readFile("checked.json"), readFile("fast.json"));
    EXPECT_EQ(readFile("checked.png"), readFile("fast.png"));
}

INSTANTIATE_TEST_SUITE_P(Kept, GoldenRecordingTest, ::testing::ValuesIn(goldenRuns()), CaseName());

TEST_F(RecordingRunTest, TheTimingLineCountsTheFramesPlayed)
{
    const RunResult result = run("--frames 140 --timing");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The speeds differ from run to run, so only the frame count and the fixed words around the
    // figures are compared.
    EXPECT_EQ(result.out.rfind("140 frames in ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find(" frames a second, "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("x real time\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace bf::test
