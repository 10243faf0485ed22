/*
 * Encodes synthetic pictures as AVIF and examines the results in two ways: DecodeAvif gives the
 * pixels back, and InfoOf asks libavif itself for the format, colour description, camera data and
 * rotation. The choice of quantiser and of tiles is also tested directly, as numbers. Encoding has
 * to be repeatable, since the bytes must not depend on the number of threads.
 */
#include "encoders/AvifCodec.h"
#include "platform/core/Exceptions.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"

#include <avif/avif.h>
#include <gtest/gtest.h>

#include <memory>

namespace varnelio {
namespace {

// What libavif reads of a file beside its pixels.
struct AvifInfo {
    avifPixelFormat yuvFormat = AVIF_PIXEL_FORMAT_NONE;
    std::uint32_t depth = 0;
    avifRange range = AVIF_RANGE_LIMITED;
    int primaries = 0;
    int transfer = 0;
    std::vector<std::uint8_t> exif;
    bool rotated = false;
    int rotation = 0;
    bool icc = false;
};

// Parses the file's headers and decodes no pixel. The camera data is copied into the result
// because the decoder that owns it is destroyed on return.
AvifInfo InfoOf(const std::vector<std::uint8_t>& bytes) {
    const std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> decoder(avifDecoderCreate(),
                                                                       avifDecoderDestroy);
    EXPECT_EQ(avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size()), AVIF_RESULT_OK);
    EXPECT_EQ(avifDecoderParse(decoder.get()), AVIF_RESULT_OK);
    const avifImage& image = *decoder->image;
    AvifInfo info{image.yuvFormat,
                  image.depth,
                  image.yuvRange,
                  image.colorPrimaries,
                  image.transferCharacteristics,
                  std::vector<std::uint8_t>(image.exif.data, image.exif.data + image.exif.size)};
    // The angle has a meaning only when this flag says that a rotation is present.
    info.rotated = (image.transformFlags & AVIF_TRANSFORM_IROT) != 0;
    info.rotation = image.irot.angle;
    info.icc = image.icc.size > 0;
    return info;
}

TEST(AvifCodec, QualitiesMapOntoQuantisersFromTheCoarsestToTheFinest) {
    EXPECT_EQ(AvifQuantizer(0), 63);
    EXPECT_EQ(AvifQuantizer(25), 38);
    EXPECT_EQ(AvifQuantizer(50), 30);
    EXPECT_EQ(AvifQuantizer(100), 0);
    EXPECT_EQ(AvifQuantizer(5), 57); // halfway between 63 and 50, rounded away from zero
    // A higher quality may share its neighbour's quantiser but must not take a coarser one.
    for (int q = 1; q <= 100; ++q) {
        EXPECT_LE(AvifQuantizer(q), AvifQuantizer(q - 1)) << q;
    }
}

TEST(AvifCodec, FourTwoZeroEightBitsSrgbAtAnySize) {
    // 4:2:0 halves the chroma planes in both directions, rounding up, so one-pixel and odd sizes
    // are the edge cases: 1 by 37 has chroma planes of 1 by 19.
    for (const TBitmap& picture : {test::GradientBitmap(300, 200), test::NoiseBitmap(1, 1, 5),
                                   test::NoiseBitmap(600, 1, 6), test::NoiseBitmap(1, 37, 7)}) {
        const auto bytes = EncodeAvif(picture, 50, {});
        const TBitmap back = DecodeAvif(bytes);
        EXPECT_EQ(back.Width(), picture.Width());
        EXPECT_EQ(back.Height(), picture.Height());
        const AvifInfo info = InfoOf(bytes);
        EXPECT_EQ(info.yuvFormat, AVIF_PIXEL_FORMAT_YUV420);
        EXPECT_EQ(info.depth, 8u);
        EXPECT_EQ(info.range, AVIF_RANGE_FULL);
        EXPECT_EQ(info.primaries, AVIF_COLOR_PRIMARIES_BT709);
        EXPECT_EQ(info.transfer, AVIF_TRANSFER_CHARACTERISTICS_SRGB);
        EXPECT_FALSE(info.icc);
        EXPECT_TRUE(info.exif.empty());
    }
    const TBitmap gradient = test::GradientBitmap(300, 200);
    // The finer quality has to be closer to the original by more than 3 dB, a margin that a mere
    // rounding difference would not reach.
    EXPECT_GT(test::Psnr(DecodeAvif(EncodeAvif(gradient, 90, {})), gradient),
              test::Psnr(DecodeAvif(EncodeAvif(gradient, 10, {})), gradient) + 3);
}

TEST(AvifCodec, SmallerFilesAtLowerQualitiesAndTheSameBytesOnAnyNumberOfThreads) {
    const TBitmap picture = test::NoiseBitmap(160, 120, 8);
    const auto high = EncodeAvif(picture, 90, {});
    EXPECT_LT(EncodeAvif(picture, 10, {}).size(), high.size());
    // The whole files are compared, headers included, and not just their sizes.
    EXPECT_EQ(EncodeAvif(picture, 90, {.threads = 2}), high);
    // Large enough for four tiles, each of several rows of blocks.
    const TBitmap photo = test::GradientBitmap(600, 450);
    // The single-threaded file is the reference for the other thread counts, of which 3 does not
    // divide the four tiles evenly and 8 exceeds them.
    const auto one = EncodeAvif(photo, 25, {.threads = 1});
    for (const int threads : {2, 3, 8}) {
        EXPECT_EQ(EncodeAvif(photo, 25, {.threads = threads}), one) << threads;
    }
    // Quality 100 is lossless, where aom takes no chroma quantiser of its own.
    EXPECT_GT(EncodeAvif(picture, 100, {}).size(), high.size());
}

TEST(AvifCodec, TilesOfAtLeast192PixelsUpToFourEachWay) {
    // The counts are powers of two, given as logarithms. A width of 383 is one short of two tiles
    // of 192 and stays whole, while a height of 384 just makes two. 1600 by 1200 has room for 8
    // columns and 6 rows, but stops at 4 each way, hence 2 and 2.
    const struct {
        TSize picture;
        int columnsLog2;
        int rowsLog2;
    } cases[] = {
        {{600, 450}, 1, 1}, {{383, 384}, 0, 1}, {{300, 200}, 0, 0}, {{1600, 1200}, 2, 2}, {{1, 37}, 0, 0}};
    for (const auto& c : cases) {
        const AvifTiles tiles = AvifTilesFor(c.picture);
        EXPECT_EQ(tiles.columnsLog2, c.columnsLog2) << c.picture.Width << " x " << c.picture.Height;
        EXPECT_EQ(tiles.rowsLog2, c.rowsLog2) << c.picture.Width << " x " << c.picture.Height;
    }
}

TEST(AvifCodec, CameraDataIsTheExifItemAndItsOrientationTurnsTheViewersPicture) {
    // Orientation 1 needs no turn; 6 asks for a quarter turn clockwise to be seen upright.
    for (const int orientation : {1, 6}) {
        const std::vector<std::uint8_t> exif = test::MakeExifBlock({.orientation = orientation});
        const AvifInfo info = InfoOf(EncodeAvif(test::NoiseBitmap(40, 30, 1), 50, {.exif = exif}));
        // The file holds the block without its first 6 bytes, the "Exif" mark and two zeros, so it
        // starts at the TIFF header. The equal sizes are asserted because the comparison below
        // relies on them.
        ASSERT_EQ(info.exif.size(), exif.size() - 6);
        EXPECT_TRUE(std::equal(info.exif.begin(), info.exif.end(), exif.begin() + 6));
        // A quarter turn clockwise is three quarter turns anticlockwise, as irot counts them.
        EXPECT_EQ(info.rotated, orientation == 6);
        EXPECT_EQ(info.rotation, orientation == 6 ? 3 : 0);
    }
}

TEST(AvifCodec, DamagedFilesAreRefusedWithAMessage) {
    auto bytes = EncodeAvif(test::NoiseBitmap(40, 30, 1), 50, {});
    // Cutting the file in half leaves its boxes announcing more bytes than there are.
    bytes.resize(bytes.size() / 2);
    try {
        DecodeAvif(bytes);
        FAIL() << "decoded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message() == "Image AVIF incorrecte : données endommagées") << e.Message();
    }
}

} // namespace
} // namespace varnelio
