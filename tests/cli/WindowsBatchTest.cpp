// The batch on Windows, as a whole process: UTF-8 inside, UTF-16 at the system, French on the
// console.
#include "pipeline/WebExport.h"
#include "platform/core/FilePaths.h"
#include "tests/cli/BatchProcess.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// The batch is pointed at a folder of plain ASCII name, so the accented names reach it from its
// own walk of the disk and not from the command line.
TEST(WindowsBatch, APhotoWithAccentsInAFolderWithAccentsConvertsAndIsReportedInFrench) {
    const test::TempDir dir;
    const std::string images = dir.Path().string() + "/Users/Zoë/Images";
    fs::create_directories(PathOf(images));
    // Names are built as UTF-8 text and pass through PathOf before the file system sees them,
    // because std::filesystem on Windows would otherwise read a narrow string in the process's
    // code page.
    WriteJpegFile(test::NoiseBitmap(800, 600, 7), images + "/été — 2026.jpg", 90);

    const test::ProcessEnd end = test::RunBatchProcess({"-r", "Users"}, dir.Path());
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_TRUE(fs::exists(PathOf(images + "/été — 2026_web.jpg")));
    EXPECT_NE(end.out.find("été — 2026_web.jpg : 800 x 600"), std::string::npos) << end.out;
    EXPECT_NE(end.out.find("1 convertie, 0 ignorée, 0 en échec"), std::string::npos) << end.out;
}

// Found by the files' identities, which Windows gives only when asked for.
TEST(WindowsBatch, AnOutputNameThatIsOneOfThePhotosIsSkippedEvenWithOverwrite) {
    const test::TempDir dir;
    WriteJpegFile(test::NoiseBitmap(80, 60, 7), dir.File("a.jpg"), 90);
    WriteJpegFile(test::NoiseBitmap(80, 60, 8), dir.File("a_web.jpg"), 90);
    const auto before = fs::file_size(PathOf(dir.File("a_web.jpg")));

    // The output of a.jpg would be named a_web.jpg, which is the second photo given. Writing it
    // would destroy an input, so --overwrite must not allow it.
    const test::ProcessEnd end =
        test::RunBatchProcess({"-j", "1", "--overwrite", "a.jpg", "a_web.jpg"}, dir.Path());
    // A skipped photo is not a failed one, so the status stays 0.
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_NE(end.out.find("a.jpg : ignorée : a_web.jpg est l'une des photos"), std::string::npos) << end.out;
    EXPECT_EQ(fs::file_size(PathOf(dir.File("a_web.jpg"))), before);
}

} // namespace
} // namespace varnelio
