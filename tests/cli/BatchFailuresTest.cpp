#include "tests/cli/BatchProcess.h"
#include "tests/cli/ScaleFixtures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace varnelio {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> SmallPng() {
    test::PngPicture picture{.width = 8, .height = 8, .colourType = test::kPngGrey};
    picture.samples.assign(64, 128);
    return test::MakePng(picture);
}

// The French line says what kind of failure it is; the library's words (English) are kept for
// machine-readable output alone.
TEST(BatchFailures, ADamagedPhotoIsToldInFrenchWithTheLibrarysWordsInJsonAlone) {
    test::TempDir dir;
    std::vector<std::uint8_t> png = SmallPng();
    const std::string bytes(png.begin(), png.end());
    png[bytes.find("IEND") - 5] ^= 0x55; // the picture's checksum
    WriteBytes(dir.Path() / u8"cassée.png", png);
    const test::ProcessEnd end = test::RunBatchProcess({"--json", "cassée.png"}, dir.Path());
    EXPECT_EQ(end.status, 1);
    const std::vector<json> lines = test::JsonLines(end.out);
    ASSERT_EQ(lines.size(), 2u) << end.out;
    EXPECT_EQ(lines[0]["status"], "failed");
    EXPECT_EQ(lines[0]["message"], "Image PNG incorrecte : données endommagées");
    EXPECT_EQ(lines[0]["library_message"], "IDAT: CRC error");
    EXPECT_EQ(end.err.find("CRC"), std::string::npos) << end.err;
    EXPECT_NE(end.err.find("cassée.png : échec : Image PNG incorrecte : données endommagées\n"),
              std::string::npos)
        << end.err;
}

} // namespace
} // namespace varnelio
