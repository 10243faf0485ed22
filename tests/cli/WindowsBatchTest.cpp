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

TEST(WindowsBatch, APhotoWithAccentsInAFolderWithAccentsConvertsAndIsReportedInFrench) {
    const test::TempDir dir;
    const std::string images = dir.Path().string() + "/Users/Zoë/Images";
    fs::create_directories(PathOf(images));
    WriteJpegFile(test::NoiseBitmap(800, 600, 7), images + "/été — 2026.jpg", 90);

    const test::ProcessEnd end = test::RunBatchProcess({"-r", "Users"}, dir.Path());
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_TRUE(fs::exists(PathOf(images + "/été — 2026_web.jpg")));
    EXPECT_NE(end.out.find("été — 2026_web.jpg : 800 x 600"), std::string::npos) << end.out;
    EXPECT_NE(end.out.find("1 convertie, 0 ignorée, 0 en échec"), std::string::npos) << end.out;
}

} // namespace
} // namespace varnelio
