/*
 * Checks the last stretch of a photo's way to the web: the output size, the JPEG bytes and the
 * file that holds them. The size is compared with a table, the encoder's bytes with a reference
 * encoder, and the written file with the segments that JpegSegments finds in it. Some results go
 * back through TPicture and FlattenPhoto, as a reader would load them. The last tests make the
 * export fail or hand it an empty bitmap, then look at what is on the disk.
 */
#include "pipeline/WebExport.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/PhotoImport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace varnelio {
namespace {

// The shorter side becomes n times itself over the longer one. 8x3 at 60 gives 22.5 and goes down
// to 22, at 100 it gives 37.5 and goes up to 38: only the two cases together tell halves to even
// from halves up or down.
TEST(OutputSize, LongerSideBecomesNAndTheOtherRoundsHalfToEven) {
    struct Case {
        int w, h, n;
        TSize expected;
    };
    const Case cases[] = {
        {600, 800, 600, {450, 600}},
        {800, 600, 600, {600, 450}},
        {500, 500, 321, {321, 321}},
        {1024, 683, 600, {600, 400}},
        {8, 3, 60, {60, 22}},
        {8, 3, 100, {100, 38}},
        {3, 8, 60, {22, 60}},
        {200, 100, 600, {600, 300}},
        {1, 1, 600, {600, 600}},
        {1000, 1, 600, {600, 1}},
        {1000, 333, 600, {600, 200}},
        {1000, 1500, 600, {400, 600}},
        // Sides the rule brings to 0 are raised to 1.
        {100, 1, 50, {50, 1}},
        {1, 5000, 800, {1, 800}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputSize(c.w, c.h, c.n), c.expected) << c.w << "x" << c.h << " at " << c.n;
    }
}

class WebExport : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the formats are registered before a
    // TPicture loads a file. The folder below is new for each test, as gtest builds a fresh
    // fixture every time.
    static void SetUpTestSuite() { RegisterPhotoFormats(); }
    test::TempDir dir_;
};

TEST_F(WebExport, WritesABaselineJfifWithNothingElse) {
    TBitmap photo = test::GradientBitmap(80, 50);
    const std::string path = dir_.File("out.jpg");
    // 80x50 at 60 gives a height of 37.5, which goes to the even 38 found in the frame below.
    ExportWebJpeg(photo, 60, 25, path);
    const auto bytes = ReadWholeFile(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);

    const auto segments = test::JpegSegments(bytes);
    std::vector<int> markers;
    for (const auto& s : segments) {
        markers.push_back(s.marker);
    }
    // The list stops at the start of scan (0xDA), so the end marker is checked from the file's
    // last two bytes above. An extra segment, such as a comment or a colour profile, would break
    // the equality.
    EXPECT_EQ(markers, (std::vector<int>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    // The identifier with its closing zero, version 1.1, no density unit, a 1 to 1 aspect and a 0
    // x 0 thumbnail.
    const std::vector<std::uint8_t> jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(segments[1].payload, jfif);
    // SOF0: 8-bit precision, 38 x 60, three components Y 2x2, Cb 1x1, Cr 1x1.
    const std::vector<std::uint8_t> frame = {8, 0, 38, 0, 60, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    EXPECT_EQ(segments[4].payload, frame);
}

TEST_F(WebExport, QualityZeroIsQualityOneAndHundredIsAllOnes) {
    const TBitmap photo = test::NoiseBitmap(30, 20, 3);
    EXPECT_EQ(EncodeJpeg(photo, 0), EncodeJpeg(photo, 1));
    const auto segments = test::JpegSegments(EncodeJpeg(photo, 100));
    int tables = 0;
    for (const auto& s : segments) {
        if (s.marker == 0xDB) {
            // One byte for precision and table number, then 64 steps: 65 bytes mean the segment
            // holds a single 8-bit table.
            ASSERT_EQ(s.payload.size(), 65u);
            EXPECT_EQ(s.payload[0] >> 4, 0) << "8-bit precision";
            EXPECT_TRUE(
                std::all_of(s.payload.begin() + 1, s.payload.end(), [](std::uint8_t v) { return v == 1; }));
            ++tables;
        }
    }
    EXPECT_EQ(tables, 2);
}

TEST_F(WebExport, EncodingEqualsTheLibrarysRgbRouteAndIsRepeatable) {
    for (int quality : {1, 25, 50, 75, 100}) {
        // 33x17 is one pixel more than whole 16x16 blocks each way, so the filling of partial
        // blocks at the right and bottom edges is compared too. The quality also seeds the noise.
        const TBitmap photo = test::NoiseBitmap(33, 17, static_cast<std::uint32_t>(quality));
        const auto ours = EncodeJpeg(photo, quality);
        EXPECT_EQ(ours, test::ReferenceEncode(photo, quality)) << "quality " << quality;
        EXPECT_EQ(ours, EncodeJpeg(photo, quality));
    }
}

TEST_F(WebExport, GreyPhotoExportsAsAThreeComponentJpeg) {
    const std::string photoPath = dir_.File("grey.jpg");
    const auto grey = test::MakeJpeg(test::FixtureKind::Grey, 40, 30);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // picture is loaded.
    std::ofstream(photoPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
    TPicture picture;
    picture.LoadFromFile(photoPath);
    TBitmap work;
    FlattenPhoto(picture, work);
    ExportWebJpeg(work, 100, 25, dir_.File("grey_web.jpg"));
    const auto segments = test::JpegSegments(ReadWholeFile(dir_.File("grey_web.jpg")));
    // Byte 5 of the frame is the component count, after one byte of precision and two each for
    // height and width. Index 4 relies on the segment order checked in the baseline test.
    EXPECT_EQ(segments[4].payload[5], 3);
}

TEST_F(WebExport, OneRowPhotoGivesAOneRowJpegThatLoads) {
    // The height works out at 0.6 of a row and rounds to 1.
    TBitmap photo = test::GradientBitmap(1000, 1);
    const std::string path = dir_.File("row.jpg");
    ExportWebJpeg(photo, 600, 25, path);
    TPicture picture;
    picture.LoadFromFile(path);
    TBitmap work;
    FlattenPhoto(picture, work);
    EXPECT_EQ(work.Width(), 600);
    EXPECT_EQ(work.Height(), 1);
}

TEST_F(WebExport, ReplacesAnExistingFileWhole) {
    const std::string path = dir_.File("old.jpg");
    // Far longer than the new JPEG, so a tail left from the old content would show in the size.
    std::ofstream(path) << std::string(100000, 'x');
    TBitmap photo = test::GradientBitmap(20, 20);
    ExportWebJpeg(photo, 50, 25, path);
    const auto bytes = ReadWholeFile(path);
    EXPECT_LT(bytes.size(), 100000u);
    EXPECT_EQ(bytes[0], 0xFF);
    // Not kept open: the same file can be written again at once.
    ExportWebJpeg(photo, 60, 25, path);
}

TEST_F(WebExport, UncreatableFileGivesTheCreateMessageAndNoFile) {
    TBitmap photo = test::GradientBitmap(20, 20);
    const std::string path = dir_.File("missing-folder/out.jpg");
    try {
        ExportWebJpeg(photo, 50, 25, path);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Impossible de créer le fichier " + path);
    }
}

TEST_F(WebExport, FailedResamplingLeavesTheFormerFile) {
    const std::string path = dir_.File("keep.jpg");
    std::ofstream(path) << "former";
    // The export throws on a bitmap without pixels, and must do so before it touches the
    // destination.
    TBitmap empty;
    EXPECT_THROW(ExportWebJpeg(empty, 50, 25, path), Exception);
    const auto bytes = ReadWholeFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "former");
}

TEST_F(WebExport, AnEmptyBitmapWritesAnEmptyFile) {
    const std::string path = dir_.File("empty.jpg");
    // Called directly, since ExportWebJpeg throws on an empty bitmap; this step alone accepts one
    // and writes zero bytes.
    WriteJpegFile(TBitmap(), path, 25);
    EXPECT_TRUE(ReadWholeFile(path).empty());
}

} // namespace
} // namespace varnelio
