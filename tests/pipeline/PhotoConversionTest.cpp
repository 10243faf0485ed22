/*
 * Holds the conversion to the window's export, byte for byte. ExpectTheWindowsBytes exports a
 * photo once by the window's route, then converts it from a file and from memory, on one thread
 * and on two, and compares the resulting bytes. The tests feed it generated JPEGs, bitmaps and
 * corpus photos. The rest check several sizes from one reading, the messages of refused input, and
 * the memory estimate against the conversion's own refusal.
 */
#include "pipeline/PhotoConversion.h"
#include "pipeline/PhotoImport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"
#include "platform/core/TSize.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/Corpus.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRoute.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <jerror.h>

namespace varnelio {
namespace {

// Lets unique_ptr close a C stream on every way out, including a conversion that throws.
// unique_ptr does not call it for a null pointer.
struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// The conversion from bytes in memory, as a fuzzer feeds it.
ConvertedPhoto ConvertBytes(std::vector<std::uint8_t> bytes, const PhotoFormat& format,
                            const ConversionOptions& settings, int threads) {
    if (bytes.empty()) {
        bytes.reserve(1); // fmemopen needs a buffer even for no bytes
    }
    // The stream reads straight from the vector's storage, which is why bytes is taken by value
    // and must outlive the stream. It does: file is a local and is closed before the parameter is
    // destroyed.
    const std::unique_ptr<std::FILE, FileCloser> file(fmemopen(bytes.data(), bytes.size(), "rb"));
    return ConvertPhoto(file.get(), format, settings, threads);
}

class PhotoConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterPhotoFormats(); }

    // The one conversion gives what the window saves, from a file and from memory, on one thread
    // and on two.
    void ExpectTheWindowsBytes(const std::vector<std::uint8_t>& photo, const PhotoFormat& format,
                               int longSide, int quality, const std::string& what) {
        // The window's route receives only a path, so the file name has to carry an extension of
        // the format; the conversions are told the format directly.
        const std::string name = std::string("photo") + std::string(format.extensions[0]);
        const std::string path = dir_.Write(name, photo);
        const auto expected = test::WindowRouteExport(path, longSide, quality, dir_.File("web.jpg"));
        // The expected bytes do not depend on the thread count, so one export serves both passes.
        for (int threads : {1, 2}) {
            ConversionOptions settings;
            settings.sizes = {longSide};
            settings.quality = quality;
            const ConvertedPhoto fromFile = ConvertPhotoFile(path, format, settings, threads);
            EXPECT_EQ(Succeeded(fromFile.versions.at(0)).bytes, expected)
                << what << " at " << longSide << ", " << threads;
            // photoBytes reports the size of the source file, not of the converted version.
            EXPECT_EQ(fromFile.photoBytes, static_cast<std::int64_t>(photo.size())) << what;
            EXPECT_EQ(Succeeded(ConvertBytes(photo, format, settings, threads).versions.at(0)).bytes,
                      expected)
                << what << " from memory at " << longSide << ", " << threads;
        }
    }

    test::TempDir dir_;
};

TEST_F(PhotoConversion, GivesTheWindowsBytesForEveryKindOfJpeg) {
    using test::FixtureKind;
    const struct {
        FixtureKind kind;
        int width, height;
        const char* what;
    } cases[] = {
        {FixtureKind::Rgb, 333, 207, "colour"},
        {FixtureKind::ProgressiveRgb, 120, 260, "progressive"},
        {FixtureKind::Grey, 210, 150, "grey"},
        {FixtureKind::AdobeCmyk, 90, 70, "CMYK"},
        {FixtureKind::Rgb, 1, 1, "one pixel"},
        {FixtureKind::Rgb, 1000, 1, "one row"},
        {FixtureKind::Rgb, 2, 61, "two columns"},
        // Tall enough that the ring of intermediate rows wraps around many times.
        {FixtureKind::Rgb, 64, 1500, "tall"},
        {FixtureKind::ProgressiveRgb, 700, 900, "large progressive"},
    };
    for (const auto& c : cases) {
        const auto photo = test::MakeJpeg(c.kind, c.width, c.height);
        // 50 and 600 make most of these kinds go both ways: 333 x 207 shrinks at 50 and is
        // enlarged at 600. For 1000 x 1 at 50 the short side works out at 0.05, which rounds to 0
        // and has to be raised to 1.
        for (int longSide : {50, 600}) {
            ExpectTheWindowsBytes(photo, JpegPhotoFormat(), longSide, 25, c.what);
        }
    }
}

TEST_F(PhotoConversion, AJpegCutShortGivesTheSameFilledPicture) {
    auto photo = test::MakeJpeg(test::FixtureKind::Rgb, 300, 200);
    // Half the data is missing, so the decoder has to fill in the rest of the picture. Both routes
    // must fill it identically for the bytes to match.
    photo.resize(photo.size() / 2);
    ExpectTheWindowsBytes(photo, JpegPhotoFormat(), 100, 40, "cut short");
}

TEST_F(PhotoConversion, GivesTheWindowsBytesForBitmapsOfEveryDepth) {
    test::BmpFields palette;
    palette.width = 3;
    palette.height = 2;
    palette.bitCount = 8;
    palette.palette = {test::Rgb(255, 0, 0), test::Rgb(0, 0, 255)};
    // Each number is a palette index, 0 for red and 1 for blue. A row takes 3 bytes, which the BMP
    // format pads to 4, so reading rows without allowing for padding would shift the second one.
    palette.pixels = test::Rows({{0, 1, 0}, {1, 1, 0}});
    test::BmpFields topDown = palette;
    // A negative height means the rows are stored top first. With the same pixel bytes, the
    // picture is the previous one upside down.
    topDown.height = -2;
    ExpectTheWindowsBytes(test::BuildBmp(palette), BmpPhotoFormat(), 600, 25, "8-bit palette");
    ExpectTheWindowsBytes(test::BuildBmp(topDown), BmpPhotoFormat(), 50, 60, "top-down");
    const auto files = test::CorpusFiles("bmp/good", {".bmp"});
    // Takes every fourth file to keep the run short. Without the corpus the list is empty and the
    // two bitmaps built above are the whole test.
    for (std::size_t i = 0; i < files.size(); i += 4) {
        ExpectTheWindowsBytes(ReadWholeFile(files[i].string()), BmpPhotoFormat(), 600, 25, files[i].string());
    }
}

// One reading gives every size, each version the bytes of a conversion to that size alone.
TEST_F(PhotoConversion, SeveralSizesFromOneReadingAreEachTheSingleSizesBytes) {
    const std::string path = dir_.Write("photo.jpg", test::MakeJpeg(test::FixtureKind::Rgb, 640, 427));
    ConversionOptions several;
    // The order is deliberately unsorted and mixes shrinking, the photo's own width of 640 and
    // enlarging to 900. Versions are matched to sizes by index, so they must come back in the
    // order requested.
    several.sizes = {120, 640, 50, 900};
    const ConvertedPhoto all = ConvertPhotoFile(path, JpegPhotoFormat(), several, 2);
    ASSERT_EQ(all.versions.size(), several.sizes.size());
    for (std::size_t i = 0; i < all.versions.size(); ++i) {
        ConversionOptions one;
        one.sizes = {several.sizes[i]};
        EXPECT_EQ(Succeeded(all.versions[i]).bytes,
                  Succeeded(ConvertPhotoFile(path, JpegPhotoFormat(), one).versions.at(0)).bytes)
            << several.sizes[i].Text();
    }
}

// Each format refuses what is not its own with the message the window gives for it, on the
// first bytes.
TEST_F(PhotoConversion, FailuresAreTheLoadersOnes) {
    const std::vector<std::uint8_t> notJpeg = {'B', 'M', 1, 2, 3};
    const auto twoComponents = test::MakeJpeg(test::FixtureKind::TwoComponents, 8, 8);
    // The same bytes can fail differently by format: the two-component JPEG is refused for its
    // colours as a JPEG but for its first bytes as a bitmap. Empty input has its own message in
    // each format too.
    const struct {
        std::vector<std::uint8_t> bytes;
        const PhotoFormat& format;
        std::string message;
    } cases[] = {
        {notJpeg, JpegPhotoFormat(), EJPEG(JERR_NO_SOI).Message()},
        {{}, JpegPhotoFormat(), EJPEG(JERR_INPUT_EMPTY).Message()},
        {twoComponents, JpegPhotoFormat(), EJPEGColorSpace(2).Message()},
        {twoComponents, BmpPhotoFormat(), "Image bitmap incorrecte"},
        {{}, BmpPhotoFormat(), "la photo est vide (0 x 0 pixels)"},
    };
    for (const auto& c : cases) {
        for (int threads : {1, 2}) {
            try {
                ConvertBytes(c.bytes, c.format, {}, threads);
                ADD_FAILURE() << c.message << ": converted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
    }
    // A missing file and a directory both count as files that cannot be opened, so neither reaches
    // the check of the first bytes.
    EXPECT_THROW(ConvertPhotoFile(dir_.File("missing.jpg"), JpegPhotoFormat(), {}), EFOpenError);
    EXPECT_THROW(ConvertPhotoFile(dir_.Path().string(), JpegPhotoFormat(), {}), EFOpenError);
}

TEST_F(PhotoConversion, CameraPhotosGiveTheWindowsBytes) {
    const auto files = test::CorpusFiles("jpeg/tests", {".jpg"});
    if (files.empty()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    for (std::size_t i = 0; i < files.size(); i += 3) {
        ExpectTheWindowsBytes(ReadWholeFile(files[i].string()), JpegPhotoFormat(), 600, 25,
                              files[i].string());
    }
}

// The estimate the batch gates photos with is the one the conversion checks itself against.
TEST_F(PhotoConversion, TheEstimateIsTheConversionsOwnCheck) {
    // Claims 15000 x 15000, or 225 million pixels, over the data of a 16 x 16 image. The estimate
    // can only exceed the limit by believing the header.
    const std::string path = dir_.Write(
        "claim.jpg",
        test::WithClaimedSize(test::MakeJpeg(test::FixtureKind::ProgressiveCmyk, 16, 16), 15000, 15000));
    ConversionOptions settings;
    const std::int64_t estimate = EstimateConversionBytes(path, JpegPhotoFormat(), settings);
    EXPECT_GT(estimate, kConversionMemoryLimit);
    try {
        ConvertPhotoFile(path, JpegPhotoFormat(), settings);
        ADD_FAILURE() << "converted";
    } catch (const EConversionTooLarge& e) {
        // The exception is rebuilt from the estimate and the texts compared, so the two figures
        // agree as far as the message prints them.
        EXPECT_EQ(e.Message(), EConversionTooLarge(estimate).Message());
    }
    // A file that is not a JPEG gives an estimate of 0 instead of throwing, so comparing the
    // estimate with the limit does not refuse it; the conversion itself does.
    EXPECT_EQ(EstimateConversionBytes(dir_.Write("bad.jpg", {'B', 'M'}), JpegPhotoFormat(), settings), 0);
}

} // namespace
} // namespace varnelio
