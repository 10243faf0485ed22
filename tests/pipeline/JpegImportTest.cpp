/*
 * Tests reading JPEG photos, from picking the loader by file extension to filling the working
 * bitmap with three bytes a pixel. Some tests go through TPicture and FlattenPhoto, others call
 * TJPEGImage::Load and Draw directly. Loading and decoding are separate stages, and the failure
 * tests pin down which one refuses: a missing start marker or absurd dimensions stop the load,
 * while an empty file, an unsupported component count or too many scans fail only when the image
 * is drawn. Formats are registered before a picture is loaded by name.
 */
#include "pipeline/PhotoImport.h"
#include "pipeline/TJPEGImage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <jerror.h>
#include <jpeglib.h>

namespace varnelio {
namespace {

class JpegImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    test::TempDir dir_;
};

TEST_F(JpegImport, LoadsByExtensionInAnyCaseAndReadsOnlyTheHeader) {
    const auto jpeg = test::MakeJpeg(test::FixtureKind::Rgb, 40, 30);
    for (const char* name : {"PHOTO.JPG", "photo.Jpeg", "x.jpg"}) {
        TPicture picture;
        picture.LoadFromFile(dir_.Write(name, jpeg));
        ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr) << name;
        EXPECT_EQ(picture.Width(), 40);
        EXPECT_EQ(picture.Height(), 30);
    }
}

TEST_F(JpegImport, FailuresGiveTheLibraryCode) {
    TPicture picture;
    try {
        picture.LoadFromFile(dir_.Write("notjpeg.jpg", {'B', 'M', 0, 0, 0, 0}));
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Code(), JERR_NO_SOI);
        EXPECT_EQ(e.Message(), "Erreur JPEG #" + std::to_string(JERR_NO_SOI));
    }
    // A failed load leaves this picture with no graphic at all, and the same object then accepts
    // the next file.
    EXPECT_EQ(picture.Graphic(), nullptr);

    // An empty file loads; the failure comes when it is drawn.
    picture.LoadFromFile(dir_.Write("empty.jpg", {}));
    EXPECT_EQ(picture.Width(), 0);
    // Starts at 5 x 5 so that the 0 x 0 checked below shows FlattenPhoto reset the bitmap although
    // the decode failed; an empty bitmap would pass without proving that.
    TBitmap work = test::SolidBitmap(5, 5, 1, 1, 1);
    try {
        FlattenPhoto(picture, work);
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Code(), JERR_INPUT_EMPTY);
    }
    EXPECT_EQ(work.Width(), 0);
    EXPECT_EQ(work.Height(), 0);
}

TEST_F(JpegImport, ColourRowsMatchTheLibrarysRgbOutput) {
    for (auto kind : {test::FixtureKind::Rgb, test::FixtureKind::ProgressiveRgb}) {
        const auto jpeg = test::MakeJpeg(kind, 37, 23);
        int width = 0;
        int height = 0;
        const auto expected = test::ReferenceDecodeRgbFile(jpeg, &width, &height);
        TPicture picture;
        picture.LoadFromFile(dir_.Write("c.jpg", jpeg));
        TBitmap work;
        FlattenPhoto(picture, work);
        ASSERT_EQ(work.Width(), width);
        for (int y = 0; y < height; ++y) {
            // Compares 37 * 3 = 111 bytes a row, the pixels alone, so any padding after them does
            // not count.
            ASSERT_EQ(std::memcmp(work.ScanLine(y), expected.data() + static_cast<std::size_t>(y) * width * 3,
                                  width * 3),
                      0)
                << "row " << y;
        }
    }
}

TEST_F(JpegImport, GreyIsQuantisedTo236GreyLevels) {
    auto image = TJPEGImage::Load(test::MakeJpeg(test::FixtureKind::Grey, 50, 20));
    const TBitmap& decoded = image->DecodedBitmap();
    EXPECT_EQ(decoded.PixelFormat(), TPixelFormat::pf8bit);
    ASSERT_EQ(decoded.Palette().size(), 236u);
    EXPECT_EQ(decoded.Palette().front(), (TRGBQuad{0, 0, 0, 0}));
    EXPECT_EQ(decoded.Palette().back(), (TRGBQuad{255, 255, 255, 0}));
    TBitmap work;
    // Draw is handed a bitmap that already has its size, whereas FlattenPhoto takes an unsized one
    // and sets the size itself.
    work.SetSize(50, 20);
    image->Draw(work);
    for (int x = 0; x < 50; ++x) {
        const std::uint8_t* p = work.ScanLine(10) + 3 * x;
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "pixel " << x;
    }
}

TEST_F(JpegImport, AdobeCmykBecomesRgb) {
    auto image = TJPEGImage::Load(test::MakeJpeg(test::FixtureKind::AdobeCmyk, 16, 16, 100));
    TBitmap work;
    work.SetSize(16, 16);
    image->Draw(work);
    // The fixture stores the pattern's R, G, B as inverted C, M, Y without black ink.
    const std::uint8_t* p = work.ScanLine(5) + 3 * 9;
    // At pixel (9, 5) the pattern gives 9 * 7 + 5 * 3 = 78, so red is 78, green 163 and blue 248.
    // The working bitmap stores blue, green, red, hence index 2 for red. The margin of 3 absorbs
    // the loss of JPEG coding.
    EXPECT_NEAR(p[2], (9 * 7 + 5 * 3) & 0xFF, 3);
    EXPECT_NEAR(p[1], (9 * 7 + 5 * 3 + 85) & 0xFF, 3);
    EXPECT_NEAR(p[0], (9 * 7 + 5 * 3 + 170) & 0xFF, 3);
}

TEST_F(JpegImport, OtherComponentCountsAreRefused) {
    // Load stays outside the try block: two components must pass the load and be refused only by
    // Draw.
    auto image = TJPEGImage::Load(test::MakeJpeg(test::FixtureKind::TwoComponents, 8, 8));
    TBitmap work;
    work.SetSize(8, 8);
    try {
        image->Draw(work);
        FAIL();
    } catch (const EJPEGColorSpace& e) {
        EXPECT_EQ(e.Message(), "Image JPEG non prise en charge : 2 composantes de couleur");
    }
}

TEST_F(JpegImport, AFileCutShortStillDecodes) {
    auto jpeg = test::MakeJpeg(test::FixtureKind::Rgb, 64, 64);
    jpeg.resize(jpeg.size() * 2 / 3);
    TPicture picture;
    picture.LoadFromFile(dir_.Write("cut.jpg", jpeg));
    TBitmap work;
    EXPECT_NO_THROW(FlattenPhoto(picture, work));
    // The height is the full one from the header, even though a third of the bytes is gone.
    EXPECT_EQ(work.Height(), 64);
}

TEST_F(JpegImport, AFileOfThousandsOfScansIsRefused) {
    auto image = TJPEGImage::Load(test::MakeJpeg(test::FixtureKind::ManyScans, 16, 16));
    TBitmap work;
    work.SetSize(16, 16);
    try {
        image->Draw(work);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Image JPEG incorrecte : plus de 1000 passes");
    }
    // A dozen scans is fine.
    auto progressive = TJPEGImage::Load(test::MakeJpeg(test::FixtureKind::ProgressiveRgb, 16, 16));
    EXPECT_NO_THROW(progressive->Draw(work));
}

TEST_F(JpegImport, AbsurdDimensionsAreRefusedAtLoad) {
    // The header claims 65500 x 65500, about 4.29 billion pixels, over the data of an 8 x 8 image,
    // so the refusal has to come from the header and not from decoding.
    const auto jpeg = test::WithClaimedSize(test::MakeJpeg(test::FixtureKind::Rgb, 8, 8), 65500, 65500);
    TPicture picture;
    EXPECT_THROW(picture.LoadFromFile(dir_.Write("huge.jpg", jpeg)), EImageTooLarge);
}

TEST(JpegCorpus, EveryCameraPhotoLoadsAndFlattens) {
    const auto files = test::CorpusFiles("jpeg", {".jpg", ".jpeg"});
    if (files.empty()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    // This suite uses TEST without the fixture, so JpegImport's registration does not run for it.
    // When both suites run in one process the formats are registered twice, which must stay
    // harmless.
    RegisterPhotoFormats();
    for (const auto& file : files) {
        TPicture picture;
        TBitmap work;
        ASSERT_NO_THROW({
            picture.LoadFromFile(file.string());
            FlattenPhoto(picture, work);
        }) << file;
        EXPECT_GT(work.Width(), 0) << file;
        EXPECT_EQ(work.Width(), picture.Width()) << file;
    }
}

} // namespace
} // namespace varnelio
