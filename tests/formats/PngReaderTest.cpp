/*
 * Tests PNG reading end to end: pictures are built in memory, encoded, read back and compared with
 * colours worked out here from the same samples. Picture and Pattern make the input and Expected
 * is the reference, so a change to sample order, depth or transparency in one has to be followed
 * in the others. Further tests cover metadata with and without the option that keeps it, the
 * refusal of damaged or oversized files, and a turn found only after the pixels. The PngSuite test
 * needs a photo corpus and skips itself when there is none.
 */
#include "formats/BatchPhotoFormats.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/PhotoConversion.h"
#include "platform/core/FileBytes.h"
#include "tests/formats/ReadBack.h"
#include "tests/support/Corpus.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnelio {
namespace {

using test::Bgr;
using test::PngPicture;

// What a sample of `max` levels shows at 0..255, and a colour laid on white by its alpha, in
// real arithmetic.
std::uint8_t Level(double value, double max) {
    // A 4-bit sample of 7 gives 7 * 255 / 15 = 119. A 16-bit sample of 129 gives 0.502 and becomes
    // 1, where a plain cast would give 0.
    return static_cast<std::uint8_t>(std::lround(value * 255 / max));
}
// The mix is done at the sample's own depth and rounded once, in Level. Value 100 with alpha 128
// of 255 gives 50.196 + 127 = 177.196, so 177. Alpha 0 gives 255 whatever the colour.
std::uint8_t OnWhite(double value, double alpha, double max) {
    return Level(value * alpha / max + max - alpha, max);
}

// Samples depend only on their index, so a failure repeats. With max 255 the run starts 13, 252,
// 235. As 7919 is odd and max + 1 is a power of two here, no value returns before all have
// appeared.
std::vector<std::uint16_t> Pattern(std::size_t count, int max) {
    std::vector<std::uint16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::uint16_t>((i * 7919 + 13) % static_cast<std::size_t>(max + 1));
    }
    return samples;
}

// The pixel a PNG of that picture must give, from its samples.
Bgr Expected(const PngPicture& p, int x, int y) {
    const int channels = test::PngChannels(p.colourType);
    // The channels of a pixel lie together and rows follow each other without padding: in an RGB
    // picture 13 wide, pixel (2, 1) starts at sample (13 + 2) * 3 = 45.
    const std::uint16_t* s = p.samples.data() + (static_cast<std::size_t>(y) * p.width + x) * channels;
    const double max = (1 << p.depth) - 1;
    switch (p.colourType) {
    case test::kPngGrey: {
        // The key is compared with the raw sample, before scaling, so 16-bit samples that show the
        // same level still count as different colours.
        const bool keyed = p.colourKey && (*p.colourKey)[0] == s[0];
        const std::uint8_t grey = keyed ? 255 : Level(s[0], max);
        return {grey, grey, grey};
    }
    case test::kPngGreyAlpha: {
        const std::uint8_t grey = OnWhite(s[0], s[1], max);
        return {grey, grey, grey};
    }
    case test::kPngRgb:
        if (p.colourKey && (*p.colourKey)[0] == s[0] && (*p.colourKey)[1] == s[1] &&
            (*p.colourKey)[2] == s[2]) {
            return {255, 255, 255};
        }
        // Samples come red first and the result is blue first, hence the reversed indexes.
        return {Level(s[2], max), Level(s[1], max), Level(s[0], max)};
    case test::kPngRgba:
        return {OnWhite(s[2], s[3], max), OnWhite(s[1], s[3], max), OnWhite(s[0], s[3], max)};
    default: {
        // The sample is an index here, not a level. Palette entries have 8 bits at every depth, so
        // the scale is 255 and not max, and entries beyond paletteAlpha are opaque.
        const auto& entry = p.palette[s[0]];
        const double alpha = s[0] < p.paletteAlpha.size() ? p.paletteAlpha[s[0]] : 255;
        return {OnWhite(entry[2], alpha, 255), OnWhite(entry[1], alpha, 255), OnWhite(entry[0], alpha, 255)};
    }
    }
}

PngPicture Picture(int colourType, int depth, bool interlaced) {
    PngPicture p;
    // At 1, 2 and 4 bits a row of 13 single-channel pixels takes 13, 26 or 52 bits, so it ends
    // inside a byte.
    p.width = 13;
    p.height = 7;
    p.colourType = colourType;
    p.depth = depth;
    p.interlaced = interlaced;
    const int max = colourType == test::kPngPalette ? (1 << depth) - 1 : (1 << depth) - 1;
    p.samples = Pattern(static_cast<std::size_t>(p.width * p.height * test::PngChannels(colourType)), max);
    if (colourType == test::kPngPalette) {
        for (int i = 0; i <= max; ++i) {
            // The casts wrap modulo 256: entry 7 has 280 - 256 = 24 as its first component.
            p.palette.push_back({static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i * 3),
                                 static_cast<std::uint8_t>(i * 11)});
        }
        p.paletteAlpha = {0, 128, 255, 7};
        // The alpha table may not outgrow the palette: a 1-bit palette has two entries and keeps
        // only 0 and 128.
        p.paletteAlpha.resize(std::min<std::size_t>(p.paletteAlpha.size(), p.palette.size()));
    }
    return p;
}

TEST(PngReader, EveryColourTypeAndDepthGivesItsColoursLaidOnWhite) {
    const struct {
        int colourType;
        int depth;
    } kinds[] = {
        {test::kPngGrey, 1},    {test::kPngGrey, 2},      {test::kPngGrey, 4},       {test::kPngGrey, 8},
        {test::kPngGrey, 16},   {test::kPngGreyAlpha, 8}, {test::kPngGreyAlpha, 16}, {test::kPngRgb, 8},
        {test::kPngRgb, 16},    {test::kPngRgba, 8},      {test::kPngRgba, 16},      {test::kPngPalette, 1},
        {test::kPngPalette, 2}, {test::kPngPalette, 4},   {test::kPngPalette, 8},
    };
    std::vector<PngPicture> pictures;
    // Fifteen kinds, each plain and interlaced, make 30 pictures; the two keyed ones are added
    // after them.
    for (const auto& kind : kinds) {
        for (bool interlaced : {false, true}) {
            pictures.push_back(Picture(kind.colourType, kind.depth, interlaced));
        }
    }
    // Colour keys: the keyed colour is transparent.
    PngPicture greyKey = Picture(test::kPngGrey, 8, false);
    // The key is taken from the picture so that it surely matches. The 91 samples all differ, so
    // only pixel 5 of the first row, of value 184, has to turn white.
    greyKey.colourKey = std::array<std::uint16_t, 3>{greyKey.samples[5], 0, 0};
    pictures.push_back(greyKey);
    PngPicture rgbKey = Picture(test::kPngRgb, 16, true);
    // Samples 9 to 11 are the red, green and blue of pixel 3 in the first row; all three must
    // match for a pixel to be keyed.
    rgbKey.colourKey =
        std::array<std::uint16_t, 3>{rgbKey.samples[9], rgbKey.samples[10], rgbKey.samples[11]};
    pictures.push_back(rgbKey);

    for (const PngPicture& p : pictures) {
        const std::string what = "colour type " + std::to_string(p.colourType) + ", " +
                                 std::to_string(p.depth) + " bits" + (p.interlaced ? ", interlaced" : "") +
                                 (p.colourKey ? ", keyed" : "");
        const test::ReadBack back = test::ReadThrough(PngPhotoFormat(), test::MakePng(p));
        ASSERT_EQ(back.stored, (TSize{p.width, p.height})) << what;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                ASSERT_EQ(back.At(x, y), Expected(p, x, y)) << what << " at " << x << ", " << y;
            }
        }
    }
}

TEST(PngReader, SixteenBitSamplesAreRoundedNotTruncated) {
    PngPicture p;
    p.width = 256;
    p.height = 256;
    p.colourType = test::kPngGrey;
    p.depth = 16;
    // Each 16-bit value appears once, value v at column v % 256 of row v / 256.
    for (int v = 0; v < 65536; ++v) {
        p.samples.push_back(static_cast<std::uint16_t>(v));
    }
    const test::ReadBack back = test::ReadThrough(PngPhotoFormat(), test::MakePng(p));
    int differFromTruncation = 0;
    for (int v = 0; v < 65536; ++v) {
        const std::uint8_t grey = back.At(v % 256, v / 256)[0];
        // 65535 / 255 is 257, so v / 257.0 is the level before rounding.
        ASSERT_EQ(grey, std::lround(v / 257.0)) << v;
        differFromTruncation += grey != v >> 8;
    }
    // Rounding and taking the top byte disagree where the two bytes of v differ by 129 or more,
    // which is 16256 values. This shows that the samples can tell the two methods apart.
    EXPECT_GT(differFromTruncation, 10000);
}

TEST(PngReader, KeepsItsProfileCameraDataAndColourDescriptionWhenAsked) {
    const auto exif = test::MakeExifBlock({.orientation = 6});
    // The six bytes left out are the "Exif" prefix and its two zeros. The PNG holds the block
    // without them, and the comparison with the whole of exif needs the reader to put them back.
    const std::vector<std::uint8_t> tiff(exif.begin() + 6, exif.end());
    const auto profile = test::AdobeRgbProfile();
    PhotoReadOptions keep;
    keep.keepMetadata = true;
    for (bool after : {false, true}) {
        PngPicture p = Picture(test::kPngRgb, 8, false);
        p.iccProfile = profile;
        p.exif = tiff;
        // Camera data behind the pixels is known only once the file is read to its end, which is
        // why ReadThrough asks for the metadata after Finish.
        p.exifAfterImage = after;
        const test::ReadBack back = test::ReadThrough(PngPhotoFormat(), test::MakePng(p), keep);
        EXPECT_EQ(back.metadata.exif, exif) << after;
        EXPECT_EQ(back.metadata.iccProfile, profile);
        EXPECT_FALSE(back.metadata.upright);
        const test::ReadBack plain = test::ReadThrough(PngPhotoFormat(), test::MakePng(p));
        EXPECT_TRUE(plain.metadata.exif.empty());
        EXPECT_TRUE(plain.metadata.iccProfile.empty());
    }

    PngPicture gamma = Picture(test::kPngRgb, 8, false);
    gamma.gamma = 1.0;
    // The pairs are x and y of red, green, blue and white, so index 2 is green's x and index 7
    // white's y. PNG stores them in hundred-thousandths, hence the tolerance of 1e-5.
    gamma.chromaticities = std::array<double, 8>{0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0.329};
    const ColourDescription linearP3 =
        test::ReadThrough(PngPhotoFormat(), test::MakePng(gamma), keep).metadata.colours;
    EXPECT_EQ(linearP3.curve, ColourDescription::Curve::Gamma);
    EXPECT_NEAR(linearP3.gamma, 1.0, 1e-5);
    EXPECT_NEAR(linearP3.chromaticities[2], 0.265, 1e-5);
    EXPECT_NEAR(linearP3.chromaticities[7], 0.329, 1e-5);

    gamma.chromaticities.reset();
    // The file holds the encoding exponent and the description its inverse: 1 / 0.45455 = 2.19998.
    // Without chromaticities in the file, the description keeps its defaults.
    gamma.gamma = 0.45455;
    const ColourDescription onlyGamma =
        test::ReadThrough(PngPhotoFormat(), test::MakePng(gamma), keep).metadata.colours;
    EXPECT_NEAR(onlyGamma.gamma, 2.2, 1e-3);
    EXPECT_EQ(onlyGamma.chromaticities, ColourDescription{}.chromaticities);

    gamma.gamma = 0;
    gamma.srgb = true;
    EXPECT_EQ(test::ReadThrough(PngPhotoFormat(), test::MakePng(gamma), keep).metadata.colours.curve,
              ColourDescription::Curve::Srgb);
}

// Bytes of a chunk's data start 8 bytes after its length field.
std::size_t ChunkData(const std::vector<std::uint8_t>& png, const char* type) {
    const std::string bytes(png.begin(), png.end());
    // The data follows the four letters of the type. The first match in the whole file is taken,
    // so the chunk must exist and its name must not turn up earlier in other data.
    return bytes.find(type) + 4;
}

TEST(PngReader, DamagedFilesAreRefusedInFrenchWithTheLibrarysReasonBeside) {
    const auto good = test::MakePng(Picture(test::kPngRgb, 8, false));
    auto badCrc = good;
    // IEND's name and length take the 8 bytes before its data, so the ninth byte back ends the
    // chunk before it. The pixel data itself stays intact.
    badCrc[ChunkData(good, "IEND") - 9] ^= 0x55; // the last byte of the picture's checksum
    auto cut = good;
    // Ten bytes of compressed data remain, so the header reads well and the file ends within the
    // picture.
    cut.resize(ChunkData(good, "IDAT") + 10);
    auto notPng = good;
    // Byte 1 is the P of the signature. This file and the empty one are refused with no library
    // reason to report.
    notPng[1] = 'Q';
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* message;
        const char* reason;
    } cases[] = {
        {badCrc, "Image PNG incorrecte : données endommagées", "IDAT: CRC error"},
        {cut, "Image PNG incorrecte : fichier tronqué", "unexpected end of file"},
        {notPng, "Image PNG incorrecte", ""},
        {{}, "Image PNG incorrecte", ""},
    };
    for (const auto& c : cases) {
        const test::ReadRefusal refusal = test::ReadRefused(PngPhotoFormat(), c.bytes);
        EXPECT_EQ(refusal.message, c.message);
        EXPECT_EQ(refusal.libraryReason, c.reason);
    }
}

TEST(PngReader, AHeaderClaimingAHugePictureIsRefusedBeforeAnyPixelIsRead) {
    ConversionOptions settings;
    // An empty message means that EConversionTooLarge must be thrown; otherwise the text must
    // match exactly. 100,000,000 pixels pass the pixel limit, while 400,000,000 do not.
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::string message;
    } cases[] = {
        {1, 100'000'000, ""}, // within the pixel limit: the memory refuses it
        {100'000'000, 1, ""},
        {20'000, 20'000, EImageTooLarge(20'000, 20'000).Message()},
        {1u << 30, 1, EImageTooLarge(1 << 30, 1).Message()},
    };
    for (const auto& c : cases) {
        // The data is still that of a 13 by 7 picture; only the claimed size grows. At 8 bytes a
        // pixel, 100,000,000 pixels claim 800 MB.
        const auto claim =
            test::WithPngSize(test::MakePng(Picture(test::kPngRgba, 16, false)), c.width, c.height);
        std::vector<std::uint8_t> bytes = claim;
        // The stream reads straight from bytes, which is declared first and so outlives it.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(bytes.data(), bytes.size(), "rb"),
                                                             std::fclose);
        try {
            ConvertPhoto(file.get(), PngPhotoFormat(), settings);
            ADD_FAILURE() << c.width << " x " << c.height << " converted";
        } catch (const EConversionTooLarge& e) {
            EXPECT_TRUE(c.message.empty()) << e.Message();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// A box is the upright picture's even when the camera data that turns it comes after the picture:
// the rows are read whole first, and the versions are those of the same photo with the data first.
TEST(PngReader, ABoxIsTurnedByCameraDataThatFollowsThePicture) {
    // Orientation 6 is a quarter turn, so the 60 by 100 picture stands 100 by 60 upright, and a
    // box cut from the stored shape would hold other pixels.
    const auto exif = test::MakeExifBlock({.orientation = 6});
    ConversionOptions options;
    options.finishing = &PhotoOptionsFinishing();
    options.sizes = {WebSize::Box(40, 30), 25};
    options.boxFit = BoxFit::Fill;
    options.gravity = Gravity::Left;
    std::vector<std::uint8_t> first;
    for (const bool after : {false, true}) {
        const TBitmap stored = test::NoiseBitmap(60, 100, 4);
        std::vector<std::uint8_t> photo = test::PngPhoto(stored, exif, {});
        if (after) {
            PngPicture p;
            p.width = 60;
            p.height = 100;
            for (int y = 0; y < 100; ++y) {
                for (int x = 0; x < 60; ++x) {
                    // Bitmap rows hold blue, green, red; PNG samples go red first.
                    const std::uint8_t* bgr = stored.ScanLine(y) + 3 * x;
                    p.samples.insert(p.samples.end(), {bgr[2], bgr[1], bgr[0]});
                }
            }
            p.exif.assign(exif.begin() + 6, exif.end());
            p.exifAfterImage = true;
            photo = test::MakePng(p);
        }
        test::TempDir dir;
        const ConvertedPhoto web =
            ConvertPhotoFile(dir.Write("photo.png", photo), PngPhotoFormat(), options, 2);
        const FinishedVersion& box = Succeeded(web.versions.at(0));
        EXPECT_EQ(box.size, (TSize{40, 30})) << after;
        // The round with the data first runs first and leaves its bytes as the reference for the
        // second.
        if (first.empty()) {
            first = box.bytes;
        } else {
            EXPECT_EQ(box.bytes, first);
        }
    }
}

// PngSuite: every file reads but the corrupt ones (x*.png), which are refused as incorrect PNG.
TEST(PngReader, PngSuiteReadsExceptItsCorruptFiles) {
    const auto files = test::CorpusFiles("png", {".png"});
    if (files.empty()) {
        GTEST_SKIP() << "photo corpus absent";
    }
    ConversionOptions settings;
    settings.sizes = {64};
    for (const auto& file : files) {
        // The name alone decides what is expected: a corrupt file that converts fails the test,
        // and so does a good one that throws.
        const bool corrupt = file.filename().string().starts_with("x");
        try {
            const ConvertedPhoto web = ConvertPhotoFile(file.string(), PngPhotoFormat(), settings);
            EXPECT_FALSE(corrupt) << file;
            EXPECT_FALSE(Succeeded(web.versions.at(0)).bytes.empty());
        } catch (const Exception& e) {
            EXPECT_TRUE(corrupt) << file << ": " << e.Message();
            // Only the start is compared, as the message may go on with a cause such as a
            // truncated file.
            EXPECT_TRUE(e.Message().starts_with("Image PNG incorrecte")) << file << ": " << e.Message();
        }
    }
}

} // namespace
} // namespace varnelio
