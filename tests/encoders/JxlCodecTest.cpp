/*
 * Encodes synthetic pictures to JPEG XL in memory, then decodes them or parses their headers to
 * check pixels, sizes, camera data and errors. Lossless results are compared byte for byte, lossy
 * ones by size and by signal-to-noise ratio. Encoded bytes are also compared between thread
 * counts, so the encoder's output has to be deterministic.
 */
#include "encoders/JxlCodec.h"
#include "platform/core/Exceptions.h"
#include "tests/encoders/EncodedExif.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    // Sizes must agree before any row is read: the comparison below takes its length, three bytes
    // a pixel, from the first picture alone.
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        if (!std::equal(a.ScanLine(y), a.ScanLine(y) + 3 * a.Width(), b.ScanLine(y))) {
            return false;
        }
    }
    return true;
}

TEST(JxlCodec, QualitiesMapOntoDistancesAsLibjxlsOwnEncoderMapsThem) {
    // From 30 to 100 each quality step is worth 0.09: 0.1 + 10 * 0.09 = 1.0 and 0.1 + 70 * 0.09 =
    // 6.4. Below 30 the line no longer holds: 25 gives 6.8, not 6.85.
    EXPECT_DOUBLE_EQ(JxlDistance(90), 1.0);
    EXPECT_DOUBLE_EQ(JxlDistance(30), 6.4);
    EXPECT_DOUBLE_EQ(JxlDistance(25), 6.8);
    EXPECT_DOUBLE_EQ(JxlDistance(100), 0.1);
    EXPECT_DOUBLE_EQ(JxlDistance(4), 25.0); // libjxl's largest
    EXPECT_DOUBLE_EQ(JxlDistance(0), 25.0);
    for (int q = 1; q <= 100; ++q) {
        // Equal neighbours are allowed because the lowest qualities share the cap of 25.
        EXPECT_LE(JxlDistance(q), JxlDistance(q - 1)) << q;
    }
}

TEST(JxlCodec, LosslessGivesBackEveryPixelAtAnySizeAndLossyComesClose) {
    for (const TBitmap& picture :
         {test::GradientBitmap(300, 200), test::NoiseBitmap(1, 1, 5), test::NoiseBitmap(600, 1, 6),
          test::NoiseBitmap(1, 37, 7), test::NoiseBitmap(257, 129, 8)}) {
        // The sides of 257 and 600 go past 256, the usual side of a JPEG XL group, and the
        // one-pixel sides leave no neighbours to predict from.
        EXPECT_TRUE(SamePixels(DecodeJxl(EncodeJxl(picture, 25, {.lossless = true})), picture))
            << picture.Width() << " x " << picture.Height();
        const TBitmap lossy = DecodeJxl(EncodeJxl(picture, 50, {}));
        EXPECT_EQ(lossy.Width(), picture.Width());
        EXPECT_EQ(lossy.Height(), picture.Height());
    }
    const TBitmap gradient = test::GradientBitmap(300, 200);
    EXPECT_GT(test::Psnr(DecodeJxl(EncodeJxl(gradient, 90, {})), gradient),
              test::Psnr(DecodeJxl(EncodeJxl(gradient, 10, {})), gradient) + 3);
}

TEST(JxlCodec, SmallerFilesAtLowerQualitiesAndTheSameBytesOnAnyNumberOfThreads) {
    const TBitmap picture = test::NoiseBitmap(300, 220, 8);
    const auto high = EncodeJxl(picture, 90, {});
    EXPECT_LT(EncodeJxl(picture, 10, {}).size(), high.size());
    EXPECT_EQ(EncodeJxl(picture, 90, {.threads = 4}), high);
    EXPECT_EQ(EncodeJxl(picture, 90, {.lossless = true, .threads = 4}),
              EncodeJxl(picture, 90, {.lossless = true}));
}

TEST(JxlCodec, CameraDataIsTheExifBoxAndItsOrientationTheHeaders) {
    for (const int orientation : {0, 1, 6, 8}) {
        const std::vector<std::uint8_t> exif = test::MakeExifBlock({.orientation = orientation});
        const TBitmap picture = test::NoiseBitmap(40, 30, 1);
        const auto bytes = EncodeJxl(picture, 50, {.exif = exif});
        const test::JxlHeader header = test::ReadJxlHeader(bytes);
        // The box starts at the TIFF header, so the six bytes of "Exif\0\0" are left out of the
        // comparison.
        EXPECT_EQ(header.exif, std::vector<std::uint8_t>(exif.begin() + 6, exif.end()));
        EXPECT_EQ(header.orientation, orientation == 0 ? 1 : orientation);
        // The version keeps its pixels as stored, for the search to compare.
        EXPECT_EQ(DecodeJxl(bytes).Width(), 40);
    }
    EXPECT_TRUE(test::ReadJxlHeader(EncodeJxl(test::NoiseBitmap(4, 4, 1), 50, {})).exif.empty());
}

TEST(JxlCodec, DamagedFilesAreRefusedWithAMessage) {
    auto bytes = EncodeJxl(test::NoiseBitmap(40, 30, 1), 50, {});
    bytes.resize(bytes.size() / 2);
    try {
        DecodeJxl(bytes);
        // Returns from the test with a failure; it throws nothing, so the handler below sees only
        // the decoder's exception.
        FAIL() << "decoded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Image JPEG XL incorrecte : données endommagées");
    }
}

} // namespace
} // namespace varnelio
