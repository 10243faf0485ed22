/*
 * Covers the WebP encoder and decoder by round trips in memory, then the table of output formats
 * that names are looked up in. Lossless pictures must come back identical, while lossy ones are
 * held to their size and a gain in signal-to-noise ratio. The format tests check the lookup by
 * name and the shape of the curve that ties quality to distance in each row.
 */
#include "encoders/WebpCodec.h"
#include "encoders/BatchOutputFormats.h"
#include "platform/core/Exceptions.h"
#include "tests/encoders/EncodedExif.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnelio {
namespace {

TEST(WebpCodec, LosslessGivesBackEveryPixelAndLossyComesClose) {
    for (const TBitmap& picture : {test::NoiseBitmap(97, 61, 3), test::GradientBitmap(300, 200),
                                   test::NoiseBitmap(1, 1, 5), test::NoiseBitmap(600, 1, 6)}) {
        // In lossless mode this argument may change the size of the file but not a single pixel,
        // so both ends of its range and a value between are tried.
        for (const int effort : {0, 25, 100}) {
            const TBitmap back = DecodeWebp(EncodeWebp(picture, effort, {.lossless = true}));
            EXPECT_TRUE(test::SamePixels(back, picture)) << picture.Width() << " x " << picture.Height();
        }
        const TBitmap lossy = DecodeWebp(EncodeWebp(picture, 90, {}));
        EXPECT_EQ(lossy.Width(), picture.Width());
        EXPECT_EQ(lossy.Height(), picture.Height());
    }
    const TBitmap gradient = test::GradientBitmap(300, 200);
    EXPECT_GT(test::Psnr(DecodeWebp(EncodeWebp(gradient, 90, {})), gradient),
              test::Psnr(DecodeWebp(EncodeWebp(gradient, 10, {})), gradient) + 3);
}

TEST(WebpCodec, SmallerFilesAtLowerQualitiesAndTheSameBytesOnAnyNumberOfThreads) {
    const TBitmap picture = test::NoiseBitmap(160, 120, 8);
    const auto low = EncodeWebp(picture, 10, {});
    const auto high = EncodeWebp(picture, 90, {});
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(EncodeWebp(picture, 90, {.threads = 2}), high);
    // Threading is checked again in lossless mode, which libwebp codes by a separate path.
    EXPECT_EQ(EncodeWebp(picture, 50, {.lossless = true, .threads = 2}),
              EncodeWebp(picture, 50, {.lossless = true}));
}

TEST(WebpCodec, CameraDataGoesIntoTheExifChunkFromTheTiffHeader) {
    const std::vector<std::uint8_t> exif = test::MakeExifBlock({.orientation = 1});
    for (const bool lossless : {false, true}) {
        const auto webp = EncodeWebp(test::NoiseBitmap(40, 30, 1), 50, {.lossless = lossless, .exif = exif});
        const auto payload = test::WebpExifPayload(webp);
        // Has to stop the test on a mismatch: the comparison below takes its length from the
        // payload and would read past the end of the block if the payload were longer.
        ASSERT_EQ(payload.size(), exif.size() - 6);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), exif.begin() + 6));
        const test::ReadBackExif read = test::ReadExifPayload(payload);
        EXPECT_EQ(read.make, "Varnelio Test");
        EXPECT_EQ(read.orientation, 1);
        EXPECT_EQ(DecodeWebp(webp).Width(), 40);
    }
    EXPECT_TRUE(test::WebpExifPayload(EncodeWebp(test::NoiseBitmap(40, 30, 1), 50, {})).empty());
}

TEST(WebpCodec, RefusesSidesWebpCannotHold) {
    TBitmap wide;
    // One pixel past the limit on one side only, which also keeps the bitmap small; the message
    // must give the limit and the real size, 16384 x 1.
    wide.SetSize(kWebpMaxSide + 1, 1);
    try {
        EncodeWebp(wide, 25, {});
        FAIL() << "encoded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Le format WebP ne permet pas plus de 16383 pixels de côté (image de 16384 x 1 pixels)");
    }
    TBitmap tall;
    tall.SetSize(1, kWebpMaxSide);
    // The limit itself, 16383, is still accepted and survives the round trip.
    EXPECT_EQ(DecodeWebp(EncodeWebp(tall, 25, {})).Height(), kWebpMaxSide);
    // Four bytes of a RIFF signature with nothing behind them must raise an exception, not give an
    // empty picture.
    EXPECT_THROW(DecodeWebp(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}), Exception);
}

TEST(OutputFormats, FoundByTheirNamesWithTheirExtensions) {
    // Pointers are compared, not contents: the lookup has to return the very object that the
    // accessor returns. Names match by exact case, and an unknown name gives null.
    ASSERT_EQ(FindBatchOutputFormat("jpeg"), &JpegOutputFormat());
    EXPECT_EQ(BatchOutputFormats().front(), &JpegOutputFormat());
    EXPECT_EQ(FindBatchOutputFormat("webp")->extension, ".webp");
    EXPECT_EQ(FindBatchOutputFormat("WEBP"), nullptr);
    EXPECT_EQ(FindBatchOutputFormat("png"), nullptr);
}

// The quality search reads a row's curve both ways (distance at a quality, quality at a distance):
// each row has its own, from quality 0 to 100, its distances falling as the quality rises.
TEST(OutputFormats, EachHasATypicalCurveFallingFromQuality0To100) {
    for (const OutputFormat* format : BatchOutputFormats()) {
        const std::span<const QualityDistance> curve = format->typicalDistances;
        // Stops here on a short curve, since front() and back() on an empty span are undefined.
        ASSERT_GE(curve.size(), 2u) << format->name;
        EXPECT_EQ(curve.front().quality, 0) << format->name;
        EXPECT_EQ(curve.back().quality, 100) << format->name;
        for (std::size_t i = 1; i < curve.size(); ++i) {
            // Both comparisons are strict, so no two points share a quality or a distance and
            // neither direction of reading is ambiguous.
            EXPECT_GT(curve[i].quality, curve[i - 1].quality) << format->name << " at " << i;
            EXPECT_LT(curve[i].distance, curve[i - 1].distance) << format->name << " at " << i;
        }
    }
}

} // namespace
} // namespace varnelio
