/*
 * Builds JPEG XL files in memory, reads them back through JxlPhotoFormat() and checks the pixels,
 * the metadata or the text of the refusal. Samples go into the file maker interleaved as grey or
 * RGB, with alpha last, while pixels come back as opaque BGR, so the expected values are reordered
 * and blended here, apart from the reader. Refused files go through a helper that returns the
 * error's message, which is compared word for word. The tests share no state and can run in any
 * order.
 */
#include "formats/BatchPhotoFormats.h"
#include "platform/core/Exceptions.h"
#include "tests/formats/ReadBack.h"
#include "tests/support/JxlFiles.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnelio {
namespace {

using test::Bgr;

// Samples of every kind of alpha (none, full, partial) and a spread of colours.
std::vector<std::uint8_t> Pattern(int width, int height, int channels) {
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < width * height; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Alpha is the last of two or four channels. Pixel 2 of an RGBA pattern is 14, 105,
            // 196 with alpha 26; larger products wrap at 256 in the cast.
            const bool alpha = c == channels - 1 && (channels == 2 || channels == 4);
            samples.push_back(alpha ? (i % 3 == 0   ? 0
                                       : i % 3 == 1 ? 255
                                                    : static_cast<std::uint8_t>(i * 13))
                                    : static_cast<std::uint8_t>(i * 7 + c * 91));
        }
    }
    return samples;
}

// A pixel of the pattern as the reader gives it: grey spread to three channels, laid on white.
Bgr Expected(const std::uint8_t* s, int channels) {
    const bool alpha = channels == 2 || channels == 4;
    const int a = alpha ? s[channels - 1] : 255;
    // The colour is a double, so the fraction lasts until the single rounding at the end: 14 under
    // alpha 26 gives 14 * 26 / 255 + 229 = 230.4, hence 230. Alpha 0 gives 255 whatever the
    // colour, and alpha 255 leaves the colour as it is.
    const auto mix = [a](double c) { return static_cast<std::uint8_t>(std::lround(c * a / 255 + 255 - a)); };
    if (channels <= 2) {
        return {mix(s[0]), mix(s[0]), mix(s[0])};
    }
    return {mix(s[2]), mix(s[1]), mix(s[0])};
}

TEST(JxlReader, LosslessPicturesOfEveryLayoutGiveTheirPixelsLaidOnWhite) {
    const int width = 19;
    const int height = 7;
    for (const int channels : {1, 2, 3, 4}) {
        const auto samples = Pattern(width, height, channels);
        const test::ReadBack back = test::ReadThrough(
            JxlPhotoFormat(),
            test::MakeJxl({.width = width, .height = height, .channels = channels, .samples = samples}));
        ASSERT_EQ(back.stored, (TSize{width, height}));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * width + x) * channels;
                // Exact equality holds only because nothing is lost in coding; the lossy picture
                // further down is judged by its overall error instead.
                ASSERT_EQ(back.At(x, y), Expected(&samples[i], channels))
                    << channels << " channels, at " << x << ", " << y;
            }
        }
    }
}

TEST(JxlReader, SixteenBitSamplesAreRoundedAndLossyPicturesComeClose) {
    // Six words make two RGB pixels, chosen on either side of a rounding step. Keeping only the
    // high byte would turn 129 into 0 and 386 into 1; adding 128 before dropping the low byte
    // would turn 128 into 1.
    const std::vector<std::uint16_t> words = {0, 128, 129, 385, 386, 65535};
    const test::ReadBack deep = test::ReadThrough(
        JxlPhotoFormat(),
        test::MakeJxl({.width = 2, .height = 1, .bits = 16, .samples = test::Words(words)}));
    // round(v / 257): 128 → 0, 129 → 1, 385 → 1, 386 → 2.
    EXPECT_EQ(deep.At(0, 0), (Bgr{1, 0, 0}));
    EXPECT_EQ(deep.At(1, 0), (Bgr{255, 2, 1}));

    std::vector<std::uint8_t> smooth;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The largest values are 63 * 3 = 189 and 47 * 4 = 188, so the gradients never wrap
            // and have no sharp edges.
            smooth.insert(smooth.end(),
                          {static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 4), 90});
        }
    }
    const test::ReadBack lossy = test::ReadThrough(
        JxlPhotoFormat(), test::MakeJxl({.width = 64, .height = 48, .samples = smooth, .lossless = false}));
    double squares = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Bgr have = lossy.At(x, y);
            const std::uint8_t* want = &smooth[(static_cast<std::size_t>(y) * 64 + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // The source is RGB and the picture read is BGR, hence the index 2 - c.
                squares += (have[c] - want[2 - c]) * (have[c] - want[2 - c]);
            }
        }
    }
    // Peak signal-to-noise ratio over 3 * 64 * 48 samples: 35 dB allows a mean squared error of
    // about 20.6, or some 4.5 levels per sample.
    EXPECT_GT(10 * std::log10(255.0 * 255.0 * 3 * 64 * 48 / squares), 35.0);
}

TEST(JxlReader, TheHeadersOrientationTurnsThePictureUpright) {
    // 3 x 2, stored; orientation 6 shows it turned a quarter clockwise, 2 x 3.
    const auto samples = Pattern(3, 2, 3);
    const test::ReadBack back = test::ReadThrough(
        JxlPhotoFormat(), test::MakeJxl({.width = 3, .height = 2, .samples = samples, .orientation = 6}));
    EXPECT_EQ(back.stored, (TSize{2, 3}));
    EXPECT_TRUE(back.metadata.upright);
    // The stored bottom-left pixel comes to the top left.
    EXPECT_EQ(back.At(0, 0), Expected(&samples[3 * 3], 3));
    // The stored top-left pixel lands at the top right. With the check above, this rules out a
    // turn the other way and a mere swap of rows and columns.
    EXPECT_EQ(back.At(1, 0), Expected(&samples[0], 3));
}

TEST(JxlReader, KeepsItsCameraDataPlainOrCompressedAndItsProfileWhenAsked) {
    const auto exif = test::MakeExifBlock({.orientation = 3});
    const auto profile = test::AdobeRgbProfile();
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    for (const bool compressed : {false, true}) {
        const auto photo = test::MakeJxl(
            {.samples = {1, 2, 3}, .exif = exif, .compressedBoxes = compressed, .iccProfile = profile});
        const test::ReadBack back = test::ReadThrough(JxlPhotoFormat(), photo, keep);
        // The block must come back byte for byte, whether or not its box was compressed; the
        // profile is only required to be present.
        EXPECT_EQ(back.metadata.exif, exif) << compressed;
        EXPECT_FALSE(back.metadata.iccProfile.empty());
        // Without keepMetadata, the same file yields no camera data.
        EXPECT_TRUE(test::ReadThrough(JxlPhotoFormat(), photo).metadata.exif.empty());
    }
    // sRGB needs no profile.
    EXPECT_TRUE(test::ReadThrough(JxlPhotoFormat(), test::MakeJxl({.samples = {1, 2, 3}}), keep)
                    .metadata.iccProfile.empty());
}

TEST(JxlReader, AnAnimationGivesItsFirstFrame) {
    const auto samples = Pattern(4, 4, 3);
    const test::ReadBack back = test::ReadThrough(
        JxlPhotoFormat(), test::MakeJxl({.width = 4, .height = 4, .samples = samples, .frames = 3}));
    // In a picture 4 wide, (1, 1) is pixel 1 * 4 + 1 = 5.
    EXPECT_EQ(back.At(1, 1), Expected(&samples[5 * 3], 3));
}

// A bare codestream's headers claiming a size: the signature, the size header (not small: 18-bit
// sides), default metadata. Bits are written from the lowest up.
std::vector<std::uint8_t> ClaimedSize(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0xFF, 0x0A};
    std::uint64_t bits = 0;
    int count = 0;
    // Appends the low bits first, above those already there. The value isn't masked, so it must
    // fit in n bits: a side has to lie between 1 and 262144, as 0 would wrap and spill into later
    // fields.
    const auto put = [&](std::uint64_t value, int n) {
        bits |= value << count;
        count += n;
    };
    put(0, 1); // not small
    put(2, 2); // height - 1 in 18 bits
    put(height - 1, 18);
    put(0, 3); // no ratio: the width follows
    put(2, 2);
    put(width - 1, 18);
    put(1, 1); // default metadata
    // The fields take 45 bits, rounded up to 6 bytes, lowest first. A height of 30 makes the first
    // byte 0xEC: 29 shifted by 3, plus the selector's 4.
    for (int i = 0; i < (count + 7) / 8; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    // Only zeros follow the headers, so there is a claimed size but no picture behind it.
    bytes.resize(bytes.size() + 8, 0);
    return bytes;
}

TEST(JxlReader, DamagedOrHugeFilesAreRefused) {
    const auto good =
        test::MakeJxl({.width = 40, .height = 30, .samples = Pattern(40, 30, 3), .lossless = false});
    auto cut = good;
    // The cut leaves the start of the file intact, so it is recognised as JPEG XL and reported as
    // truncated, as are the first three bytes alone. A wrong signature or an empty file gets the
    // plain message.
    cut.resize(good.size() * 2 / 3);
    auto notJxl = good;
    notJxl[1] = 'X';
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {cut, "Image JPEG XL incorrecte : fichier tronqué"},
        {notJxl, "Image JPEG XL incorrecte"},
        {{}, "Image JPEG XL incorrecte"},
        {std::vector<std::uint8_t>(good.begin(), good.begin() + 3),
         "Image JPEG XL incorrecte : fichier tronqué"},
        {ClaimedSize(20000, 20000), EImageTooLarge(20000, 20000).Message()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::ReadFailure(JxlPhotoFormat(), c.bytes), c.message);
    }
    // The same headers with a modest size fail for lack of data, which shows that the 20000 x
    // 20000 refusal comes from the claimed size.
    EXPECT_EQ(test::ReadFailure(JxlPhotoFormat(), ClaimedSize(40, 30)),
              "Image JPEG XL incorrecte : fichier tronqué");
}

} // namespace
} // namespace varnelio
