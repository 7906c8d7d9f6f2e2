/*
 * Tests reading input files under a size limit, and how outside text is quoted in messages. The
 * fixture gives the file tests a scratch folder that lasts for one test; small files are written
 * there and read with a limit of 8 bytes. The quoting tests touch no files and compare results
 * with literal text.
 */
#include "host/files/input_file.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace bf {
namespace {

class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("brimfrost-input-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string file(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST_F(InputFileTest, ReadsAWholeFileUpToTheLimit)
{
    std::vector<uint8_t> bytes;
    std::string problem;
    // The limit is inclusive: 8 bytes pass a limit of 8, while the 9 bytes of "big" below do not.
    ASSERT_TRUE(readInputFile(file("a", "12345678"), bytes, problem, 8)) << problem;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345678");
    ASSERT_TRUE(readInputFile(file("empty", ""), bytes, problem, 8)) << problem;
    EXPECT_TRUE(bytes.empty());
}

TEST_F(InputFileTest, RefusesWhatIsNoFileOrTooLarge)
{
    struct Case {
        std::string path;
        const char* problem;
    };
    // The message gives the limit in whole MiB, so 8 bytes read as 0. /dev/zero has no end, so it
    // has to be refused by its kind.
    const Case cases[] = {
        {file("big", "123456789"), "is larger than 0 MiB"},
        {dir_.string(), "is a folder, not a file"},
        {"/dev/zero", "is not a regular file"},
        {(dir_ / "missing").string(), "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string problem;
        EXPECT_FALSE(readInputFile(c.path, bytes, problem, 8)) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
    }
}

struct QuotedCase {
    const char* name;
    // Carries its own length so that a text may hold a NUL; built from a plain literal, "\xE9\0"
    // would end after one byte.
    std::string_view text;
    const char* quoted;
};

class QuotedInput : public ::testing::TestWithParam<QuotedCase> { };

TEST_P(QuotedInput, IsOnePrintableLine) { EXPECT_EQ(quotedInput(GetParam().text), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(Texts, QuotedInput,
    ::testing::Values(QuotedCase{"Plain", "9 48 zz", "9 48 zz"},
        QuotedCase{"TerminalTitle", "\x1b]0;owned\a", "\\x1B]0;owned\\x07"},
        QuotedCase{"Backslash", "a\\x41", "a\\\\x41"},
        QuotedCase{"HighBytesAndNul", std::string_view("\xE9\0", 2), "\\xE9\\x00"}),
    test::CaseName{});

TEST(QuotedInputLength, SixtyCharactersAtMostThenAnEllipsis)
{
    EXPECT_EQ(escapedInput(std::string(100, 'a')), std::string(100, 'a'));
    EXPECT_EQ(quotedInput(std::string(60, 'a')), std::string(60, 'a'));
    EXPECT_EQ(quotedInput(std::string(61, 'a')), std::string(60, 'a').append("..."));
    std::string escapes;
    for (int i = 0; i < 60; ++i)
        escapes += "\\x0A";
    // The limit counts characters before escaping: 60 of the 100 newlines are kept, 4 characters
    // each, giving 240 and then the dots.
    EXPECT_EQ(quotedInput(std::string(100, '\n')), escapes.append("..."));
}

}  // namespace
}  // namespace bf
