/*
 * Checks TIFF reading against pictures built in memory, over strips, tiles, compressions, separate
 * planes, depths, palettes, alpha and CMYK. Samples fills the pictures, MakeTiff encodes them,
 * ReadThrough reads them back, and the results are compared with arithmetic done here on the same
 * samples. Lossless layouts must match exactly, while JPEG compression and mixed inks get a
 * tolerance. ClaimedTiff writes a bare directory, so that a huge size can be claimed in a few
 * bytes to test refusals.
 */
#include "formats/BatchPhotoFormats.h"
#include "pipeline/PhotoConversion.h"
#include "platform/core/Exceptions.h"
#include "tests/formats/ReadBack.h"
#include "tests/support/Corpus.h"
#include "tests/support/PngFiles.h"
#include "tests/support/TiffFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace varnelio {
namespace {

using test::Bgr;
using test::TiffPicture;

constexpr int kWidth = 37; // neither whole tiles nor whole strips
constexpr int kHeight = 20;

// Every channel of every pixel from a formula of the pixel's place and the channel.
std::vector<std::uint16_t> Samples(int channels, int maxValue) {
    // The order is row, pixel, channel, with the channels of a pixel side by side. With maxValue
    // 255 the first pixel is 0, 105, 210 and the next one starts at 239. The largest sum, for four
    // channels, is 2368946, well within an int.
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < channels; ++c) {
                samples.push_back(
                    static_cast<std::uint16_t>((x * 7919 + y * 104729 + c * 31337) % (maxValue + 1)));
            }
        }
    }
    return samples;
}

// 257 is 65535 / 255, so this rounds to the nearest 8-bit level. 65280 gives 254.007 and so 254,
// where its top byte alone would say 255.
std::uint8_t Round16(std::uint16_t v) {
    return static_cast<std::uint8_t>(std::lround(v / 257.0));
}

// 255 - alpha is a whole number, so rounding the product alone equals rounding the sum. Value 100
// with alpha 128 gives 50 + 127 = 177.
std::uint8_t OnWhite(int value, int alpha) {
    return static_cast<std::uint8_t>(std::lround(value * alpha / 255.0) + 255 - alpha);
}

TEST(TiffReader, EveryLayoutGivesItsColours) {
    // A TIFF colour map holds all reds, then all greens, then all blues, 256 of each in 16 bits.
    // Entry 100 has red 300 % 256 = 44, green 144 and blue 244, each times 257, so that dividing
    // by 257 gives the 8-bit value back exactly.
    std::vector<std::uint16_t> palette;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            palette.push_back(static_cast<std::uint16_t>(((i * (c + 3)) % 256) * 257));
        }
    }
    const struct {
        const char* name;
        TiffPicture picture;
        // Given the first sample of a pixel, returns the colour the reader must produce, blue
        // first.
        std::function<Bgr(const std::uint16_t* s)> expected;
    } cases[] = {
        {"RGB, strips",
         {.samples = Samples(3, 255)},
         [](auto s) {
             return Bgr{(std::uint8_t)s[2], (std::uint8_t)s[1], (std::uint8_t)s[0]};
         }},
        {"RGB, LZW tiles",
         {.compression = 5, .tiled = true, .samples = Samples(3, 255)},
         [](auto s) {
             return Bgr{(std::uint8_t)s[2], (std::uint8_t)s[1], (std::uint8_t)s[0]};
         }},
        {"RGB, Deflate, separate planes",
         {.compression = 8, .separatePlanes = true, .samples = Samples(3, 255)},
         [](auto s) {
             return Bgr{(std::uint8_t)s[2], (std::uint8_t)s[1], (std::uint8_t)s[0]};
         }},
        {"RGB, 16 bits, rounded",
         {.depth = 16, .samples = Samples(3, 65535)},
         [](auto s) {
             return Bgr{Round16(s[2]), Round16(s[1]), Round16(s[0])};
         }},
        {"grey",
         {.photometric = 1, .channels = 1, .samples = Samples(1, 255)},
         [](auto s) {
             return Bgr{(std::uint8_t)s[0], (std::uint8_t)s[0], (std::uint8_t)s[0]};
         }},
        {"grey, 16 bits, tiles",
         {.photometric = 1, .channels = 1, .depth = 16, .tiled = true, .samples = Samples(1, 65535)},
         [](auto s) {
             return Bgr{Round16(s[0]), Round16(s[0]), Round16(s[0])};
         }},
        {"grey, 4 bits",
         {.photometric = 1, .channels = 1, .depth = 4, .samples = Samples(1, 15)},
         [](auto s) {
             // Four bits reach 15 and 15 * 17 = 255, so multiplying by 17 is the exact scaling: 7
             // becomes 119.
             return Bgr{(std::uint8_t)(s[0] * 17), (std::uint8_t)(s[0] * 17), (std::uint8_t)(s[0] * 17)};
         }},
        {"palette",
         {.photometric = 3, .channels = 1, .samples = Samples(1, 255), .palette = palette},
         [&palette](auto s) {
             // Blue starts at 512, green at 256 and red at 0 in the colour map, and the sample
             // picks the entry in each.
             return Bgr{(std::uint8_t)(palette[512 + s[0]] / 257), (std::uint8_t)(palette[256 + s[0]] / 257),
                        (std::uint8_t)(palette[s[0]] / 257)};
         }},
        {"RGBA, laid on white",
         {.channels = 4, .alpha = true, .samples = Samples(4, 255)},
         [](auto s) {
             return Bgr{OnWhite(s[2], s[3]), OnWhite(s[1], s[3]), OnWhite(s[0], s[3])};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases leave the size out because Samples fixes it. It is set on a copy here, as the
        // table is const.
        TiffPicture picture = c.picture;
        picture.width = kWidth;
        picture.height = kHeight;
        const auto file = test::MakeTiff({picture});
        // Reading once for its message makes a refusal show its text in the failure. The second
        // read then gives the pixels.
        ASSERT_EQ(test::ReadFailure(TiffPhotoFormat(), file), "");
        const test::ReadBack back = test::ReadThrough(TiffPhotoFormat(), file);
        ASSERT_EQ(back.stored, (TSize{kWidth, kHeight}));
        const int channels = c.picture.channels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The samples are indexed by the picture's own channel count, even where the file
                // stores them in tiles or separate planes: the layout must not change the result.
                ASSERT_EQ(
                    back.At(x, y),
                    c.expected(&c.picture.samples[(static_cast<std::size_t>(y) * kWidth + x) * channels]))
                    << x << ", " << y;
            }
        }
    }
}

// Every kind of sample with alpha against the arithmetic itself, in exact rationals: colours
// stored apart from their alpha give (c a + max (max - a)) / max, colours that carry it give
// c + max - a, scaled to 255 and rounded once.
TEST(TiffReader, EveryKindOfAlphaIsLaidOnWhiteFromItsFullDepthRoundedOnce) {
    const auto onWhite = [](long long c, long long a, long long max, bool associated) {
        // Samples takes no account of alpha, so an associated colour can exceed it. The min holds
        // such a sum at white: colour 200 with alpha 50 gives 405, taken as 255.
        const long long num = associated ? std::min(c + max - a, max) * 255 : (c * a + max * (max - a)) * 255;
        const long long den = associated ? max : max * max;
        // Adding half the denominator before the division rounds to nearest in integers alone.
        // Colour 100 with alpha 128 gives 11522175 / 65025 = 177.196, so 177. At 16 bits the
        // products pass 10^12, which is why everything is long long.
        return static_cast<std::uint8_t>((2 * num + den) / (2 * den));
    };
    const struct {
        const char* name;
        TiffPicture picture;
    } cases[] = {
        {"grey and alpha", {.photometric = 1, .channels = 2, .alpha = true, .samples = Samples(2, 255)}},
        {"grey and alpha, 16 bits",
         {.photometric = 1, .channels = 2, .alpha = true, .depth = 16, .samples = Samples(2, 65535)}},
        {"grey and alpha, min-is-white, LZW tiles",
         {.photometric = 0,
          .channels = 2,
          .alpha = true,
          .compression = 5,
          .tiled = true,
          .samples = Samples(2, 255)}},
        {"RGBA, 16 bits", {.channels = 4, .alpha = true, .depth = 16, .samples = Samples(4, 65535)}},
        {"RGBA, 16 bits, Deflate tiles, separate planes",
         {.channels = 4,
          .alpha = true,
          .depth = 16,
          .compression = 8,
          .tiled = true,
          .separatePlanes = true,
          .samples = Samples(4, 65535)}},
        {"RGBA, associated",
         {.channels = 4, .alpha = true, .associatedAlpha = true, .samples = Samples(4, 255)}},
        {"RGBA, associated, 16 bits, separate planes",
         {.channels = 4,
          .alpha = true,
          .associatedAlpha = true,
          .depth = 16,
          .separatePlanes = true,
          .samples = Samples(4, 65535)}},
        {"grey and alpha, associated, 16 bits",
         {.photometric = 1,
          .channels = 2,
          .alpha = true,
          .associatedAlpha = true,
          .depth = 16,
          .samples = Samples(2, 65535)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffPicture picture = c.picture;
        picture.width = kWidth;
        picture.height = kHeight;
        const test::ReadBack back = test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({picture}));
        // The arithmetic runs at the depth of the file, so an early reduction to 8 bits in the
        // reader would show up as pixels one level off.
        const long long max = picture.depth == 16 ? 65535 : 255;
        const int channels = picture.channels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint16_t* s =
                    &picture.samples[(static_cast<std::size_t>(y) * kWidth + x) * channels];
                // Alpha is the last channel, at index 1 for grey and 3 for RGBA.
                const long long a = s[channels - 1];
                // A min-is-white sample counts from white.
                const auto colour = [&](int i) { return picture.photometric == 0 ? max - s[i] : s[i]; };
                // Only the colour is turned round for min-is-white, never the alpha: a grey of 30
                // counts as 225 while its alpha is used as stored. The RGB branch reads the
                // samples directly, since the only min-is-white case is grey.
                const Bgr want = channels == 2 ? Bgr{onWhite(colour(0), a, max, picture.associatedAlpha),
                                                     onWhite(colour(0), a, max, picture.associatedAlpha),
                                                     onWhite(colour(0), a, max, picture.associatedAlpha)}
                                               : Bgr{onWhite(s[2], a, max, picture.associatedAlpha),
                                                     onWhite(s[1], a, max, picture.associatedAlpha),
                                                     onWhite(s[0], a, max, picture.associatedAlpha)};
                ASSERT_EQ(back.At(x, y), want) << x << ", " << y;
            }
        }
    }
}

// The faults it was found with, and a PNG of the same samples, which reads the same.
TEST(TiffReader, ATiffWithAlphaReadsAsAPngOfTheSameSamples) {
    // 100 * 128 / 255 = 50.196, and the 127 of white that shows through makes 177.196.
    const TiffPicture grey{
        .width = 1, .height = 1, .photometric = 1, .channels = 2, .alpha = true, .samples = {100, 128}};
    EXPECT_EQ(test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({grey})).At(0, 0), (Bgr{177, 177, 177}));
    // 26214 * 32768 / 65535 = 13107.2, plus 32767 of white is 45874.2, and divided by 257 that is
    // 178.499. It lies just under the half, so a small error upwards in an intermediate step would
    // give 179.
    const TiffPicture grey16{.width = 1,
                             .height = 1,
                             .photometric = 1,
                             .channels = 2,
                             .alpha = true,
                             .depth = 16,
                             .samples = {26214, 32768}};
    EXPECT_EQ(test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({grey16})).At(0, 0), (Bgr{178, 178, 178}))
        << "40 % grey at 50 % alpha: 178.499 on white";

    // Both alpha layouts at both depths. The two files get the same samples, and the whole pixel
    // buffers must be equal, so this holds the two readers to each other and not to a formula.
    for (const auto& [channels, depth] :
         {std::pair{2, 16}, std::pair{4, 16}, std::pair{2, 8}, std::pair{4, 8}}) {
        const int max = depth == 16 ? 65535 : 255;
        const TiffPicture tiff{.width = kWidth,
                               .height = kHeight,
                               .photometric = channels == 2 ? 1 : 2,
                               .channels = channels,
                               .alpha = true,
                               .depth = depth,
                               .samples = Samples(channels, max)};
        const test::PngPicture png{.width = kWidth,
                                   .height = kHeight,
                                   .colourType = channels == 2 ? test::kPngGreyAlpha : test::kPngRgba,
                                   .depth = depth,
                                   .samples = tiff.samples};
        EXPECT_EQ(test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({tiff})).pixels,
                  test::ReadThrough(PngPhotoFormat(), test::MakePng(png)).pixels)
            << channels << " channels of " << depth << " bits";
    }
}

TEST(TiffReader, CmykAndJpegCompressedYcbcrComeClose) {
    // CMYK: white, full cyan, full black, and halfway.
    const TiffPicture cmyk{.width = 4,
                           .height = 1,
                           .photometric = 5,
                           .channels = 4,
                           .samples = {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128, 64, 0, 128}};
    const test::ReadBack back = test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({cmyk}));
    EXPECT_EQ(back.At(0, 0), (Bgr{255, 255, 255}));
    EXPECT_EQ(back.At(1, 0), (Bgr{255, 255, 0}));
    EXPECT_EQ(back.At(2, 0), (Bgr{0, 0, 0}));
    const Bgr half = back.At(3, 0);
    // Each colour is (255 - ink) * (255 - black) / 255. With inks 128, 64, 0 and black 128 that is
    // 127 for blue, 95 for green and 63 for red. The tolerance of 1 leaves room for the integer
    // division here.
    EXPECT_NEAR(half[0], 127 * 255 / 255, 1);
    EXPECT_NEAR(half[1], 127 * 191 / 255, 1);
    EXPECT_NEAR(half[2], 127 * 127 / 255, 1);

    // JPEG loses detail, so the picture is a set of smooth ramps, which it keeps well. The ramps
    // stay within a byte: at most 189, 188 and 200.
    TiffPicture ycbcr{.width = 64, .height = 48, .photometric = 6, .compression = 7};
    for (int y = 0; y < ycbcr.height; ++y) {
        for (int x = 0; x < ycbcr.width; ++x) {
            ycbcr.samples.insert(ycbcr.samples.end(),
                                 {static_cast<std::uint16_t>(x * 3), static_cast<std::uint16_t>(y * 4),
                                  static_cast<std::uint16_t>(200 - x)});
        }
    }
    const test::ReadBack smooth = test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({ycbcr}));
    double squares = 0;
    for (int y = 0; y < ycbcr.height; ++y) {
        for (int x = 0; x < ycbcr.width; ++x) {
            const Bgr have = smooth.At(x, y);
            const std::uint16_t* want = &ycbcr.samples[(static_cast<std::size_t>(y) * ycbcr.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // The samples are red first and the pixels blue first, hence 2 - c.
                squares += std::pow(have[c] - want[2 - c], 2);
            }
        }
    }
    // This is the signal-to-noise ratio in decibels, from the mean squared error over all 64 * 48
    // * 3 values. 35 dB allows a mean square of about 20.6, or some 4.5 levels of typical error.
    EXPECT_GT(10 * std::log10(255.0 * 255.0 / (squares / (3.0 * 64 * 48))), 35.0);
}

TEST(TiffReader, AManyPageFileGivesItsFirstPage) {
    const TiffPicture red{.width = 3, .height = 2, .samples = std::vector<std::uint16_t>(18, 0)};
    TiffPicture first = red;
    // Every third sample is a red one, so the black picture turns pure red.
    for (std::size_t i = 0; i < first.samples.size(); i += 3) {
        first.samples[i] = 255;
    }
    // Another size and another colour than the first page, so that either check shows which page
    // was read. 243 is 9 * 9 * 3.
    const TiffPicture second{.width = 9, .height = 9, .samples = std::vector<std::uint16_t>(243, 90)};
    const test::ReadBack back = test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({first, second}));
    EXPECT_EQ(back.stored, (TSize{3, 2}));
    EXPECT_EQ(back.At(2, 1), (Bgr{0, 0, 255}));
}

TEST(TiffReader, KeepsOrientationMakeDateAndProfileWhenAskedAndHandsRowsAsStored) {
    // Red and green above, blue and dark grey below. Four different pixels make a turn visible:
    // with orientation 6 applied, blue would stand at the top left.
    TiffPicture p{.width = 2, .height = 2, .samples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}};
    p.orientation = 6;
    p.make = "Varnelio Test";
    p.dateTimeOriginal = "2021:06:05 14:03:00";
    // These bytes are no real profile; they only have to come back unchanged.
    p.iccProfile = {1, 2, 3, 4, 5, 6, 7, 8};
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    const test::ReadBack back = test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({p}), keep);
    EXPECT_EQ(back.At(0, 0), (Bgr{0, 0, 255}));
    EXPECT_EQ(back.At(1, 1), (Bgr{9, 9, 9}));
    EXPECT_EQ(back.metadata.iccProfile, p.iccProfile);
    const std::string exif(back.metadata.exif.begin(), back.metadata.exif.end());
    // The length is given because the prefix holds two zero bytes, where a plain C string would
    // end.
    ASSERT_EQ(exif.substr(0, 6), std::string("Exif\0\0", 6));
    // The make and the date are plain text inside the block, so finding them shows that they were
    // carried over without tying the test to the block's layout.
    EXPECT_NE(exif.find("Varnelio Test"), std::string::npos);
    EXPECT_NE(exif.find("2021:06:05 14:03:00"), std::string::npos);
    EXPECT_FALSE(back.metadata.upright);
    EXPECT_TRUE(test::ReadThrough(TiffPhotoFormat(), test::MakeTiff({p})).metadata.exif.empty());
}

// A grey picture in one LZW strip (libtiff cuts an uncompressed one in small strips itself), its
// directory alone: the data is never reached.
std::vector<std::uint8_t> ClaimedTiff(std::uint32_t width, std::uint32_t height) {
    // A little-endian header: the byte order mark, the number 42, and 8 as the offset of the
    // directory, which follows at once.
    std::vector<std::uint8_t> b{'I', 'I', 42, 0, 8, 0, 0, 0};
    // Writes the lowest byte first, as the header announces: 258 in two bytes becomes 2, 1.
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    // Tags must stand in ascending order. Rows per strip (278) equals the height, which makes the
    // whole picture a single strip, and 279 claims 2^30 bytes of data for it.
    const std::pair<std::uint16_t, std::uint32_t> entries[] = {
        {256, width}, {257, height}, {258, 8},      {259, 5},        {262, 1},
        {273, 8},     {277, 1},      {278, height}, {279, 1u << 30},
    };
    put(std::size(entries), 2);
    for (const auto& [tag, value] : entries) {
        put(tag, 2);
        put(4, 2); // LONG
        put(1, 4);
        put(value, 4);
    }
    // A zero offset ends the chain of directories. With nine entries of 12 bytes the file comes to
    // 122 bytes.
    put(0, 4);
    return b;
}

TEST(TiffReader, DamagedOrHugeFilesAreRefusedBeforeAllocation) {
    const auto good =
        test::MakeTiff({{.width = kWidth, .height = kHeight, .compression = 5, .samples = Samples(3, 255)}});
    auto cut = good;
    // Forty bytes are too few for the picture. This case is checked apart from the table below.
    cut.resize(40);
    std::vector<std::uint8_t> notTiff = good;
    // Byte 2 belongs to the number 42 that marks a TIFF, so the file is no longer taken for one.
    notTiff[2] = 41;
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {notTiff, "Image TIFF incorrecte"},
        {{}, "Image TIFF incorrecte"},
        {ClaimedTiff(100000, 100000), EImageTooLarge(100000, 100000).Message()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ReadFailure(TiffPhotoFormat(), c.bytes), c.message);
    }
    EXPECT_EQ(test::ReadFailure(TiffPhotoFormat(), cut), "Image TIFF incorrecte : fichier tronqué");

    // Within the pixel limit, the check sees the whole strip's cost before anything is allocated.
    PhotoReadOptions gate;
    // Stays 0 if the check is never called, and the last expectation then fails.
    std::int64_t seen = 0;
    // Throwing from the check stops the read. Getting this very message back shows that the check
    // ran and that nothing failed before it.
    gate.check = [&seen](const PhotoFrame& frame) {
        seen = frame.decoderBytes;
        throw Exception("refusée");
    };
    EXPECT_EQ(test::ReadFailure(TiffPhotoFormat(), ClaimedTiff(15000, 15000), gate), "refusée");
    // 15000 * 15000 is 225,000,000 pixels in one strip, so the cost reported must reach at least
    // 900,000,000 bytes.
    EXPECT_GE(seen, std::int64_t{15000} * 15000 * 4);
}

} // namespace
} // namespace varnelio
