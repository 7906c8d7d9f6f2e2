/*
 * Checks parseKeyScript from both sides: texts it accepts are compared by the frames and bytes
 * they yield, texts it refuses by the line and message left in the KeyScriptProblem. Accepted
 * texts go through a helper that parses them, and a second one turns the script into plain pairs
 * for comparison. A large script also checks the view of the first n frames' bytes and the
 * conversion back to entries.
 */
#include "host/headless/key_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace bf {
namespace {

// A refused text fails the test but doesn't stop it: the caller gets an empty script, so a table
// of cases runs on to its end.
KeyScript parsed(const std::string& text, char separator = '\n')
{
    KeyScriptProblem problem;
    auto script = parseKeyScript(text, separator, problem);
    EXPECT_TRUE(script) << problem.line << ": " << problem.what;
    return script ? *script : KeyScript{};
}

// A script's entries as pairs of frame and bytes, which a failed test can show.
using Entries = std::vector<std::pair<int, std::vector<uint8_t>>>;
Entries entries(const KeyScript& script)
{
    Entries pairs;
    for (const ScriptedKeys& entry : std::vector<ScriptedKeys>(script))
        pairs.emplace_back(entry.frame, entry.bytes);
    return pairs;
}

TEST(KeyScriptTest, LinesOfOneFrameBecomeOneEntryOfTheirBytesInOrder)
{
    struct Case {
        const char* name;
        std::string text;
        char separator;
        Entries script;
    };
    // Lines of one frame are joined even with blank or comment lines between them: in the first
    // case "2 e0 48" and "2 1D" give frame 2 the bytes E0 48 1D. Hexadecimal digits count in
    // either case.
    const std::vector<Case> cases = {
        {"blanks and comments", "# walk\n\n  2\te0 48   # press\n2 1D\n\n4 E0 C8 9d\n", '\n',
            {{2, {0xE0, 0x48, 0x1D}}, {4, {0xE0, 0xC8, 0x9D}}}},
        {"line ends of two bytes, no last one", "1 48\r\n3 C8\r\n3 01", '\n', {{1, {0x48}}, {3, {0xC8, 0x01}}}},
        {"the page's separator", "1 48;141 C8;141 1D", ';', {{1, {0x48}}, {141, {0xC8, 0x1D}}}},
        {"blanks of every kind", "\v1\f48\r", '\n', {{1, {0x48}}}},
        {"the greatest frame", "2147483647 0", '\n', {{2147483647, {0x00}}}},
        {"nothing but comments", "# nothing\n#\n", '\n', {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entries(parsed(c.text, c.separator)), c.script) << c.name;
}

TEST(KeyScriptTest, AScriptKeepsItsBytesInOneBufferInFrameOrder)
{
    // A hundred thousand lines of 1,000 frames: each frame once, and the bytes of the first n
    // frames in one piece.
    std::string text;
    for (int line = 0; line < 100000; ++line)
        text.append(std::to_string(line / 100 + 1)).append(line % 2 == 0 ? " 48\n" : " C8\n");
    const KeyScript script = parsed(text);
    // Stops the test on a wrong count, since the checks below index up to frame 999.
    ASSERT_EQ(script.frames(), 1000u);
    EXPECT_EQ(script.frame(0), 1);
    EXPECT_EQ(script.frame(999), 1000);
    EXPECT_EQ(script.bytesOfFirst(0).size(), 0u);
    // Two frames of 100 bytes: index 199 is the last byte of frame 2, from an odd line, hence C8.
    const std::span<const uint8_t> first = script.bytesOfFirst(2);
    ASSERT_EQ(first.size(), 200u);
    EXPECT_EQ(first[0], 0x48);
    EXPECT_EQ(first[199], 0xC8);
    EXPECT_EQ(script.bytesOfFirst(1000).size(), 100000u);
    // And back as entries, one a frame.
    const std::vector<ScriptedKeys> again = script;
    ASSERT_EQ(again.size(), 1000u);
    EXPECT_EQ(again[999].frame, 1000);
    EXPECT_EQ(again[999].bytes.size(), 100u);
}

TEST(KeyScriptTest, AMalformedLineIsNamedWithWhatIsWrongInOneShortLine)
{
    struct Case {
        const char* name;
        std::string text;
        int line;
        std::string what;
    };
    const std::vector<Case> cases = {
        {"a frame of 0", "0 48", 1, "frame number '0' must be a whole number from 1 to 2147483647"},
        {"a frame past 32 bits", "1 48\n9223372036854775807 01", 2,
            "frame number '9223372036854775807' must be a whole number from 1 to 2147483647"},
        {"a frame with a sign", "+1 48", 1, "frame number '+1' must be a whole number from 1 to 2147483647"},
        {"frames out of order", "5 48\n#\n3 C8", 3, "frame 3 comes after frame 5"},
        {"a frame with no bytes", "1 48\n7 # none", 2, "frame 7 has no bytes"},
        {"a byte of three digits", "1 100", 1, "'100' is not a byte in hexadecimal (00 to FF)"},
        {"a byte that is no number", "1 4G", 1, "'4G' is not a byte in hexadecimal (00 to FF)"},
        {"a terminal's escape sequence", "1 \x1b]0;owned\x07", 1,
            "'\\x1B]0;owned\\x07' is not a byte in hexadecimal (00 to FF)"},
        {"a word of a megabyte", std::string("1 ").append(1 << 20, 'G'), 1,
            std::string("'").append(60, 'G').append("...' is not a byte in hexadecimal (00 to FF)")},
        {"a frame of a megabyte of zeros", std::string("9 48\n").append(1 << 20, '0').append("5 48"), 2,
            std::string("frame ").append(60, '0').append("... comes after frame 9")},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that no line or message of the case before can satisfy the
        // checks.
        KeyScriptProblem problem;
        EXPECT_FALSE(parseKeyScript(c.text, '\n', problem)) << c.name;
        EXPECT_EQ(problem.line, c.line) << c.name;
        EXPECT_EQ(problem.what, c.what) << c.name;
    }
}

}  // namespace
}  // namespace bf
