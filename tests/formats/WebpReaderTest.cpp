/*
 * Builds WebP files in memory, decodes them through WebpPhotoFormat and compares the pixels,
 * sizes, metadata and error messages that come back. Pattern and GradientPhoto supply the
 * pictures, test::MakeWebp and its relatives encode them, and test::ReadThrough returns the
 * decoded result. The expected colours come from OnWhite, since the reader delivers opaque rows
 * with transparency already laid on white. Lossless files must match exactly, and lossy ones are
 * judged by Psnr. The last test sends real files through the whole conversion and is skipped when
 * the corpus is absent.
 */
#include "formats/BatchPhotoFormats.h"
#include "pipeline/PhotoConversion.h"
#include "platform/core/FileBytes.h"
#include "tests/formats/ReadBack.h"
#include "tests/support/Corpus.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/WebpFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnelio {
namespace {

using test::Bgr;
using test::WebpKind;

// Red, green, blue, alpha of a pattern with every kind of alpha: none, full, partial.
std::vector<std::uint8_t> Pattern(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) {
        // Alpha goes round in fours: pixel 0 is transparent, 1 opaque, 2 gets 26 and 3 gets 39.
        // The cast wraps at 256, so pixel 22 gets 286 - 256 = 30.
        const std::uint8_t alpha = i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : static_cast<std::uint8_t>(i * 13);
        // Transparent pixels carry a colour too: pixel 4 is 28, 243, 116 with alpha 0. A reader
        // that ignored alpha would show that colour instead of white.
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i * 3),
                                 static_cast<std::uint8_t>(i * 29), alpha});
    }
    return rgba;
}

// The expected colour is c * a / 255 + (255 - a), rounded to the nearest integer: alpha 0 gives
// 255 whatever the colour, alpha 255 gives the colour itself. Pixel 2 of Pattern has red 14 and
// alpha 26, so 1.43 + 229 gives 230. The result is blue first, while the input is red first.
Bgr OnWhite(const std::uint8_t* rgba) {
    // The channel is taken as a double so that c * a / 255 keeps its fraction until lround;
    // integer division would drop it.
    const auto mix = [a = rgba[3]](double c) {
        return static_cast<std::uint8_t>(std::lround(c * a / 255 + 255 - a));
    };
    return {mix(rgba[2]), mix(rgba[1]), mix(rgba[0])};
}

// Peak signal-to-noise ratio in decibels, from the mean squared error over the three channels of
// every pixel. The source must have the size of the decoded rows, because their width serves as
// its stride; a reduced read cannot be measured this way.
double Psnr(const test::ReadBack& back, const std::vector<std::uint8_t>& rgba) {
    double squares = 0;
    for (int y = 0; y < back.rows.Height; ++y) {
        for (int x = 0; x < back.rows.Width; ++x) {
            const Bgr have = back.At(x, y);
            const Bgr want = OnWhite(&rgba[(static_cast<std::size_t>(y) * back.rows.Width + x) * 4]);
            for (int c = 0; c < 3; ++c) {
                squares += (have[c] - want[c]) * (have[c] - want[c]);
            }
        }
    }
    const double mean = squares / (3.0 * back.rows.Width * back.rows.Height);
    // The floor of 1e-9 avoids a division by zero when both pictures are equal; the result is then
    // about 138 dB.
    return 10 * std::log10(255.0 * 255.0 / std::max(mean, 1e-9));
}

TEST(WebpReader, LosslessPicturesGiveTheirColoursLaidOnWhiteAndLossyOnesComeClose) {
    const int width = 37;
    const int height = 23;
    const auto rgba = Pattern(width, height);
    for (const bool alpha : {false, true}) {
        auto opaque = rgba;
        // The loop does nothing when alpha is true, so that round keeps the pattern's own alpha.
        // In the other round every fourth byte, from index 3 on, becomes 255.
        for (std::size_t i = 3; !alpha && i < opaque.size(); i += 4) {
            opaque[i] = 255;
        }
        const test::ReadBack lossless = test::ReadThrough(
            WebpPhotoFormat(), test::MakeWebp(width, height, opaque, WebpKind::Lossless, alpha));
        ASSERT_EQ(lossless.stored, (TSize{width, height}));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // ASSERT stops at the first wrong pixel; EXPECT could report all 851 of them.
                ASSERT_EQ(lossless.At(x, y), OnWhite(&opaque[(static_cast<std::size_t>(y) * width + x) * 4]))
                    << (alpha ? "alpha" : "opaque") << " at " << x << ", " << y;
            }
        }
    }
    // No channel wraps here: the largest values are 95 * 2 = 190 and 63 * 3 = 189, the smallest
    // 200 - 95 = 105 and 255 - 126 = 129. A jump from 255 to 0 would be a hard edge, which lossy
    // coding blurs.
    const auto smooth = [] {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 96; ++x) {
                rgba.insert(rgba.end(),
                            {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3),
                             static_cast<std::uint8_t>(200 - x), static_cast<std::uint8_t>(255 - y * 2)});
            }
        }
        return rgba;
    }();
    const test::ReadBack lossy =
        test::ReadThrough(WebpPhotoFormat(), test::MakeWebp(96, 64, smooth, WebpKind::Lossy));
    // 35 dB stands for a mean squared error of about 20.6, or some 4.5 levels per channel.
    EXPECT_GT(Psnr(lossy, smooth), 35.0);
}

TEST(WebpReader, AnAnimationGivesItsFirstFrame) {
    const int width = 12;
    const int height = 8;
    std::vector<std::uint8_t> red;
    std::vector<std::uint8_t> blue;
    for (int i = 0; i < width * height; ++i) {
        red.insert(red.end(), {255, 0, 0, 255});
        blue.insert(blue.end(), {0, 0, 255, 255});
    }
    const test::ReadBack back =
        test::ReadThrough(WebpPhotoFormat(), test::MakeWebpAnimation(width, height, {red, blue, red}));
    EXPECT_EQ(back.stored, (TSize{width, height}));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bgr is blue first, so 0, 0, 255 is the red of the first frame.
            ASSERT_EQ(back.At(x, y), (Bgr{0, 0, 255})) << x << ", " << y;
        }
    }
}

TEST(WebpReader, KeepsItsCameraDataAndProfileWhenAsked) {
    const auto exif = test::MakeExifBlock({.orientation = 3});
    const auto profile = test::AdobeRgbProfile();
    const auto photo = test::WebpPhoto(test::SolidBitmap(5, 4, 1, 2, 3), exif, profile);
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    const test::ReadBack back = test::ReadThrough(WebpPhotoFormat(), photo, keep);
    EXPECT_EQ(back.metadata.exif, exif);
    EXPECT_EQ(back.metadata.iccProfile, profile);
    // The same file read with default options must come back without its Exif block: metadata is
    // kept only on request.
    EXPECT_TRUE(test::ReadThrough(WebpPhotoFormat(), photo).metadata.exif.empty());
}

// A lossy photo of `width` × 600 with gradients in every direction.
std::vector<std::uint8_t> GradientPhoto(int width) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < width; ++x) {
            // At width 1000 nothing wraps: the channels end at 249, 199 and 228. At width 1300 red
            // starts again from 0 at x = 1024, which does no harm where two reads of the same file
            // are compared.
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x / 4), static_cast<std::uint8_t>(y / 3),
                                     static_cast<std::uint8_t>((x + y) / 7), 255});
        }
    }
    return test::MakeWebp(width, 600, rgba, WebpKind::Lossy, false);
}

TEST(WebpReader, FastReadsAtEightTimesTheWebSize) {
    const auto photo = GradientPhoto(1000);
    PhotoReadOptions fast;
    fast.reducedForLongSide = 50;
    const test::ReadBack reduced = test::ReadThrough(WebpPhotoFormat(), photo, fast);
    EXPECT_EQ(reduced.stored, (TSize{1000, 600}));
    // 50 * 8 = 400 for the long side, and the short side keeps the proportion: 600 * 400 / 1000 =
    // 240. The stored size remains that of the file.
    EXPECT_EQ(reduced.rows, (TSize{400, 240}));
    fast.reducedForLongSide = 150; // eight times would be larger than the picture
    EXPECT_EQ(test::ReadThrough(WebpPhotoFormat(), photo, fast).rows, (TSize{1000, 600}));
}

TEST(WebpReader, TwoThreadsGiveTheRowsOfOne) {
    // Over 2 MiB of rows, the size from which the picture is held in huge pages.
    const auto photo = GradientPhoto(1300);
    // At full size the rows take 1300 * 600 * 3 = 2,340,000 bytes, above the 2,097,152 of 2 MiB.
    // The value 60 covers the reduced read, whose long side is 480.
    for (const int reducedForLongSide : {0, 60}) {
        PhotoReadOptions one;
        one.reducedForLongSide = reducedForLongSide;
        PhotoReadOptions two = one;
        two.threads = 2;
        const test::ReadBack alone = test::ReadThrough(WebpPhotoFormat(), photo, one);
        const test::ReadBack shared = test::ReadThrough(WebpPhotoFormat(), photo, two);
        EXPECT_EQ(shared.rows, alone.rows);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the pixels.
        EXPECT_TRUE(shared.pixels == alone.pixels) << reducedForLongSide;
    }
}

TEST(WebpReader, DamagedOrHugeFilesAreRefused) {
    const auto good = test::MakeWebp(40, 30, Pattern(40, 30), WebpKind::Lossy, false);
    auto cut = good;
    cut.resize(good.size() * 2 / 3);
    auto garbled = good;
    // The offset is 12 bytes of RIFF header, 8 of chunk header and 3 of frame tag. It holds only
    // for a file whose first chunk is the lossy frame, hence the encoding without alpha.
    garbled.at(23) ^= 0xFF; // the lossy frame's start code
    auto notWebp = good;
    // Bytes 8 to 11 hold the WEBP signature, which becomes WXBP.
    notWebp[9] = 'X';
    std::vector<std::uint8_t> black(4 * 4 * 4, 0);
    // Its canvas size is rewritten in the cases below. 2^24 by 2^24 is reported as damage, while
    // 20000 by 20000 (400 million pixels) and 16384 by 16384 (about 268 million) get the message
    // for pictures that are too large.
    const auto animation = test::MakeWebpAnimation(4, 4, {Pattern(4, 4), black});
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {cut, "Image WebP incorrecte : fichier tronqué"},
        {garbled, "Image WebP incorrecte : données endommagées"},
        {notWebp, "Image WebP incorrecte"},
        {{}, "Image WebP incorrecte"},
        {test::WithWebpCanvas(animation, 1 << 24, 1 << 24), "Image WebP incorrecte : données endommagées"},
        {test::WithWebpCanvas(animation, 20000, 20000), EImageTooLarge(20000, 20000).Message()},
        {test::WithWebpCanvas(animation, 16384, 16384), EImageTooLarge(16384, 16384).Message()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ReadFailure(WebpPhotoFormat(), c.bytes), c.message);
    }
}

TEST(WebpReader, EveryCorpusFileConverts) {
    const auto files = test::CorpusFiles("webp", {".webp"});
    if (files.empty()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    ConversionOptions settings;
    // One size is asked for, so versions.at(0) is the version to check.
    settings.sizes = {64};
    for (const auto& file : files) {
        try {
            const ConvertedPhoto web = ConvertPhotoFile(file.string(), WebpPhotoFormat(), settings);
            EXPECT_FALSE(Succeeded(web.versions.at(0)).bytes.empty()) << file;
        } catch (const Exception& e) {
            // Catching inside the loop names the failing file and lets the remaining ones still be
            // tried.
            ADD_FAILURE() << file << ": " << e.Message();
        }
    }
}

} // namespace
} // namespace varnelio
