/*
 * Checks the screenshot path in stages: the enlarged picture made from a Screen, the file name
 * made from a time and a count, and the PNG written to disk. The file tests depend on
 * saveScreenshot() writing to the current folder, so each moves the whole process into a folder of
 * its own and back again. A save gives either the name it used or an empty result with the reason
 * in `error`.
 */
#include "host/sdl/sdl_screenshot.h"

#include "machine/console.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bf {
namespace {

TEST(SdlScreenshotTest, EveryPixelOfTheGraphicsScreenBecomesAFiveBySixBlock)
{
    std::vector<uint8_t> video(320 * 200);
    // Neighbouring pixels differ by 7 and neighbouring rows by 193, modulo 256 (pixel 1 is 7,
    // pixel 320 is 193), so a picture shifted by one column or row fails.
    for (std::size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<uint8_t>(i * 7 + i / 320);
    const Console text;
    const std::vector<uint8_t> picture = fourByThreePicture(Screen{true, video, &text});
    // The size must hold before the loop indexes the picture.
    ASSERT_EQ(picture.size(), std::size_t{SHOT_WIDTH} * SHOT_HEIGHT);
    // Integer division finds the source pixel: x = 7, y = 13 gives column 1 of row 2, so
    // video[641].
    for (int y = 0; y < SHOT_HEIGHT; ++y)
        for (int x = 0; x < SHOT_WIDTH; ++x)
            ASSERT_EQ(picture[static_cast<std::size_t>(y * SHOT_WIDTH + x)],
                video[static_cast<std::size_t>((y / 6) * 320 + x / 5)])
                << x << ", " << y;
}

TEST(SdlScreenshotTest, TheTextScreenIsDrawnWithItsFont)
{
    Console text;
    text.print("A", LineEnd::stay);
    const std::vector<uint8_t> picture = fourByThreePicture(Screen{false, {}, &text});
    // An 8 x 16 cell becomes 20 x 48; "A" has ink in its cell and the next cell has none.
    int inkInA = 0;
    int inkBeside = 0;
    // Covers two cells, 40 columns by 48 rows, and counts pixels of colour 7 on each side of x =
    // 20.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 40; ++x)
            (x < 20 ? inkInA : inkBeside) += picture[static_cast<std::size_t>(y * SHOT_WIDTH + x)] == 7 ? 1 : 0;
    EXPECT_GT(inkInA, 100);
    EXPECT_EQ(inkBeside, 0);
}

TEST(SdlScreenshotTest, NamesCarryTheLocalTimeAndACountWithinOneSecond)
{
    // tm_year counts from 1900 and tm_mon from 0, so month 0 must appear as 01 in the name.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 5;
    EXPECT_EQ(screenshotName(when, 1), "brimfrost-20260102-030405.png");
    EXPECT_EQ(screenshotName(when, 2), "brimfrost-20260102-030405-2.png");
}

// Two screenshots in one second are two files; the file there first is left as it was.
TEST(SdlScreenshotTest, ASecondShotInTheSameSecondTakesTheNextName)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    const auto folder = std::filesystem::temp_directory_path() / ("brimfrost-shots-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mday = 1;
    // The temporary stream closes at the end of this statement, so the four bytes are on disk
    // before the save looks for a free name.
    std::ofstream("brimfrost-20260101-000000.png") << "mine";
    std::vector<uint8_t> video(320 * 200, 4);
    const Console text;
    std::string error;
    const auto name = saveScreenshot(Screen{true, video, &text}, when, error);
    // Go back before the first ASSERT, which returns at once on failure and would leave later
    // tests in this folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(name) << error;
    EXPECT_EQ(*name, "brimfrost-20260101-000000-2.png");
    EXPECT_EQ(std::filesystem::file_size(folder / "brimfrost-20260101-000000.png"), 4u);

    // libpng needs the struct zeroed and its version set before reading begins. Only the header is
    // read here, so png_image_free() releases what the unfinished read holds.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (folder / *name).c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 1600u);
    EXPECT_EQ(image.height, 1200u);
    png_image_free(&image);
    std::filesystem::remove_all(folder);
}

// A disk that fills part-way through the picture: no file, not half of one, nothing left under
// a temporary name, and the shots there before as they were.
TEST(SdlScreenshotTest, ADiskThatFillsLeavesNoFileAndTheOthersAsTheyWere)
{
    const auto folder = std::filesystem::temp_directory_path() / ("brimfrost-full-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mday = 1;
    std::ofstream("brimfrost-20260101-000000.png") << "mine";
    // A link to nothing still occupies its name. A check that follows links would take the name
    // for free, and writing through it would create "nowhere".
    std::filesystem::create_symlink("nowhere", "brimfrost-20260101-000000-2.png");
    std::vector<uint8_t> video(320 * 200, 4);
    const Console text;
    std::string error;
    FullOutputChannel full(1000);
    const auto name = saveScreenshot(Screen{true, video, &text}, when, error, full);
    std::filesystem::current_path(before);
    EXPECT_FALSE(name);
    EXPECT_EQ(error, "brimfrost-20260101-000000.png: cannot be written: No space left on device");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order. '-' sorts before '.', so the link comes first.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"brimfrost-20260101-000000-2.png", "brimfrost-20260101-000000.png"}));
    EXPECT_EQ(std::filesystem::file_size(folder / "brimfrost-20260101-000000.png"), 4u);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "brimfrost-20260101-000000-2.png"));
    std::filesystem::remove_all(folder);
}

// A current folder that is gone (removed while the game runs): no file, the reason, no crash.
TEST(SdlScreenshotTest, AFolderThatCannotTakeTheFileGivesTheReason)
{
    const auto folder = std::filesystem::temp_directory_path() / ("brimfrost-gone-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // POSIX lets a process remove the empty folder it stands in; creating a file by relative name
    // then fails.
    std::filesystem::remove(folder);
    std::vector<uint8_t> video(320 * 200, 4);
    const Console text;
    std::string error;
    const auto name = saveScreenshot(Screen{true, video, &text}, std::tm{}, error);
    std::filesystem::current_path(before);
    EXPECT_FALSE(name);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace bf
