/*
 * Checks what the photo options do to a picture, from the small steps they rest on up to whole
 * conversions of files. The first tests call orientation, camera data, colour conversion, size
 * budget, encoding and scale choice directly, and compare them with hand-written tables, formulas
 * or exhaustive searches. The later ones share a fixture that writes a JPEG into a temporary
 * directory, converts it with and without the options, then compares bytes, decoded pixels or the
 * Exif data read back. Tests that need the photo corpus skip themselves, or skip the photos
 * concerned, when it is absent.
 */
#include "photo-options/PhotoOptions.h"
#include "photo-options/CameraData.h"
#include "photo-options/Orientation.h"
#include "photo-options/SizeBudget.h"
#include "photo-options/SrgbConversion.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/PhotoConversion.h"
#include "pipeline/ReducedScale.h"
#include "platform/core/FileBytes.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FileStreams.h"
#include "tests/support/Corpus.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RawExif.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace varnelio {
namespace {

// A 3 x 2 picture whose pixels are the letters a to f, row by row, in their blue byte.
TBitmap Letters() {
    // Only byte 3 * x of each pixel is written, and LettersOf reads only that byte, so green and
    // red play no part. At x = 2, y = 1 the value is 'a' + 3 + 2, which is 'f'.
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            bitmap.ScanLine(y)[3 * x] = static_cast<std::uint8_t>('a' + 3 * y + x);
        }
    }
    return bitmap;
}

// The slash between rows makes the shape part of the text: "abc/def" is 3 x 2 and "ad/be/cf" is 2
// x 3. One string comparison therefore checks dimensions and pixel positions together.
std::string LettersOf(const TBitmap& bitmap) {
    std::string text;
    for (int y = 0; y < bitmap.Height(); ++y) {
        text += y > 0 ? "/" : "";
        for (int x = 0; x < bitmap.Width(); ++x) {
            text += static_cast<char>(bitmap.ScanLine(y)[3 * x]);
        }
    }
    return text;
}

TEST(TurnUpright, PutsEveryPixelWhereTheOrientationTagSays) {
    // Tag 6 asks for a quarter turn clockwise: the left column of abc/def, read from the bottom
    // up, becomes the top row "da". Tags 5 to 8 exchange width and height. The values 0 and 9 lie
    // just outside the valid range and must leave the picture as it is.
    const std::map<int, std::string> expected = {
        {1, "abc/def"},  {2, "cba/fed"},  {3, "fed/cba"},  {4, "def/abc"}, {5, "ad/be/cf"},
        {6, "da/eb/fc"}, {7, "fc/eb/da"}, {8, "cf/be/ad"}, {0, "abc/def"}, {9, "abc/def"},
    };
    for (const auto& [orientation, letters] : expected) {
        EXPECT_EQ(LettersOf(TurnUpright(Letters(), orientation)), letters) << "orientation " << orientation;
    }
}

// Turning in place gives the copy's pixels for every orientation, whatever padding the rows have
// before and after.
TEST(TurnUpright, InPlaceGivesTheSamePixels) {
    // The sizes include single rows and columns, a square, and pairs such as 4 x 7 and 7 x 4,
    // because orientations 5 to 8 exchange the sides and an in-place turn then has to move to rows
    // of another length.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1},
                                                                        {1, 5},
                                                                        {5, 1},
                                                                        {2, 3},
                                                                        {3, 2},
                                                                        {4, 7},
                                                                        {7, 4},
                                                                        {5, 6},
                                                                        {6, 5},
                                                                        {8, 8},
                                                                        {13, 9},
                                                                        {64, 61}}) {
        // The seed follows from the size, 36 for 1 x 5 and 160 for 5 x 1, so a failure shows the
        // same pixels on the next run.
        const TBitmap picture =
            test::NoiseBitmap(width, height, static_cast<std::uint32_t>(width * 31 + height));
        for (int orientation = 0; orientation <= 9; ++orientation) {
            const TBitmap copy = TurnUpright(picture, orientation);
            TBitmap turned = picture;
            TurnUprightInPlace(turned, orientation);
            // These must hold before memcmp runs, since its length is taken from the copy alone
            // and would overrun a smaller picture. The comparison spans whole row distances, so
            // bytes after the last pixel of a row have to match too.
            ASSERT_EQ(turned.Width(), copy.Width());
            ASSERT_EQ(turned.Height(), copy.Height());
            ASSERT_EQ(turned.RowDistance(), copy.RowDistance());
            EXPECT_EQ(std::memcmp(turned.ScanLine(0), copy.ScanLine(0),
                                  static_cast<std::size_t>(copy.RowDistance() * copy.Height())),
                      0)
                << width << " x " << height << ", orientation " << orientation;
        }
    }
}

TEST(CameraData, ReadsTheOrientationTagAndCountsAnythingElseAsUpright) {
    for (int orientation = 0; orientation <= 9; ++orientation) {
        const auto block = test::MakeExifBlock({.orientation = orientation});
        const int expected = orientation >= 1 && orientation <= 8 ? orientation : 1;
        EXPECT_EQ(CameraData(block).Orientation(), expected) << orientation;
    }
    // The block has a valid Exif and big-endian TIFF header, but its first directory offset is
    // 0xFFFFFFFF, far beyond the 14 bytes present. It must give orientation 1 and no camera data
    // for the web version. The four letters after it lack the Exif header altogether and count as
    // empty.
    std::vector<std::uint8_t> garbage = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CameraData(garbage).Orientation(), 1);
    EXPECT_TRUE(CameraData(std::vector<std::uint8_t>{'h', 't', 't', 'p'}).Empty());
    EXPECT_TRUE(CameraData(garbage).ForWebVersion({}).empty());
}

// The quick look that spares most photos libexif gives libexif's answer on every shape of block.
TEST(CameraData, TheQuickOrientationAgreesWithLibexif) {
    // The fields are tag, type, count and value. Tag 0x010F is the maker's name and type 2 is
    // text; its four bytes fit in the value field, so the entry needs no data elsewhere.
    constexpr test::RawEntry kMake{0x010F, 2, 4, 0x41424344};
    // Builds a block with a single directory and drops the last cut bytes, to imitate camera data
    // that ends too early. The cut must not exceed the block's size, because the subtraction is
    // unsigned.
    const auto block = [](const std::vector<test::RawEntry>& entries, std::size_t cut = 0) {
        test::RawExif exif;
        std::vector<std::uint8_t> bytes = exif.Block(exif.Directory(entries));
        bytes.resize(bytes.size() - cut);
        return bytes;
    };
    // No expected values are listed, since the two readers only have to agree. The shapes are
    // those where a shortcut could differ: no tag 0x0112, the tag given twice with different or
    // equal values, a directory cut short, and the tag stored as bytes (type 1) where Exif uses a
    // 16-bit number (type 3).
    std::vector<std::vector<std::uint8_t>> blocks = {
        {},
        {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF},
        {'h', 't', 't', 'p'},
        test::LoopingExif(),
        test::OverlappingClaimsExif(40, 1000, true),
        block({kMake}),
        block({{0x0112, 3, 1, 1}, {0x0112, 3, 1, 8}}),
        block({{0x0112, 3, 1, 6}, {0x0112, 3, 1, 6}}),
        block({{0x0112, 3, 1, 1}}, 6),
        block({{0x0112, 3, 1, 5}}, 6),
        block({{0x0112, 1, 1, 6}}),
    };
    for (int orientation = 0; orientation <= 9; ++orientation) {
        blocks.push_back(test::MakeExifBlock({.orientation = orientation, .gps = true}));
    }
    // Type 3 is a 16-bit number and type 4 a 32-bit one. The value 0x10006 has 6 in its low half,
    // so a reader that drops the high half would see a valid turn where one that keeps it would
    // not. A count of 2 checks an entry that claims more than the single value the tag should
    // have.
    for (const std::uint16_t type : {3, 4}) {
        for (const std::uint32_t value : {0u, 1u, 6u, 9u, 0x10006u}) {
            blocks.push_back(block({kMake, {0x0112, type, 1, value}}));
            blocks.push_back(block({{0x0112, type, 2, value}}));
        }
    }
    // A turn in camera data whose directories repeat: dropped whole, so as stored.
    test::RawExif looping;
    // The position is asked for before the directory is added, so that its entry 0x8769, the
    // pointer to the Exif directory, can lead back to the directory that holds it.
    const std::uint32_t ifd0 = looping.Next();
    looping.Directory({{0x0112, 3, 1, 6}, {0x8769, 4, 1, ifd0}});
    blocks.push_back(looping.Block(ifd0));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(OrientationOf(blocks[i]), CameraData(blocks[i]).Orientation()) << "block " << i;
    }
    // Agreement alone would also hold if both readers always answered 1. These two lines pin
    // actual values: a plain 6 is found, and the 6 in the looping block is not used.
    EXPECT_EQ(OrientationOf(test::MakeExifBlock({.orientation = 6})), 6);
    EXPECT_EQ(OrientationOf(looping.Block(ifd0)), 1);
}

TEST(CameraData, WebVersionLosesPositionAndThumbnailAndDescribesThePicture) {
    const auto block = test::MakeExifBlock(
        {.orientation = 6, .gps = true, .thumbnail = true, .pixelWidth = 4000, .pixelHeight = 3000});
    // The picture is only a carrier: ReadExifOf takes a JPEG, so each block is wrapped in one
    // before it is read back. Its 8 x 8 pixels have no bearing on the sizes in the camera data.
    TBitmap tiny = test::SolidBitmap(8, 8, 1, 2, 3);
    {
        const auto original = test::ReadExifOf(test::MakePhoto(tiny, block, {}));
        ASSERT_TRUE(original.gps && original.thumbnail && original.ifd1Entries > 0); // the fixture is sound
    }
    for (const bool upright : {false, true}) {
        // The 4000 x 3000 of the source must give way to 450 x 600 exactly as passed, whether or
        // not the picture is upright, so the caller hands over the final sides. The tag becomes 1
        // only for an upright picture; otherwise 6 must survive, or viewers would no longer turn
        // it. Colour space 1 is Exif's value for sRGB.
        const auto web = CameraData(block).ForWebVersion({upright, true, 450, 600});
        const auto read = test::ReadExifOf(test::MakePhoto(tiny, web, {}));
        ASSERT_TRUE(read.present);
        EXPECT_FALSE(read.gps);
        EXPECT_FALSE(read.thumbnail);
        EXPECT_EQ(read.ifd1Entries, 0);
        EXPECT_EQ(read.orientation, upright ? 1 : 6);
        EXPECT_EQ(read.pixelWidth, 450);
        EXPECT_EQ(read.pixelHeight, 600);
        EXPECT_EQ(read.colourSpace, 1);
        EXPECT_EQ(read.make, "Varnelio Test");
        EXPECT_EQ(read.dateTimeOriginal, "2021:06:05 14:03:00");
    }
}

// sRGB's encoding of a linear value.
double SrgbEncoded(double linear) {
    // Adobe RGB reaches colours outside sRGB, whose linear values leave the range 0 to 1. For (40,
    // 180, 90) below, red is about 1.3982 * 0.017 - 0.3982 * 0.465 = -0.161. Without the clamp the
    // straight part of the curve would expect about -530 where a byte can only hold 0.
    linear = std::clamp(linear, 0.0, 1.0);
    return 255.0 * (linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055);
}

TEST(SrgbConversion, AdobeRgbColoursBecomeTheirSrgbValues) {
    // Adobe RGB to linear sRGB through XYZ (both D65): the product of the two published matrices.
    const double toSrgb[3][3] = {{1.3982, -0.3982, 0.0}, {0.0, 1.0, 0.0}, {0.0, -0.0429, 1.0429}};
    // Each row of the matrix adds up to 1, so equal red, green and blue stay equal. That makes the
    // grey and the white check the curves alone, while the three saturated colours check the
    // mixing of channels as well.
    const std::uint8_t colours[][3] = {
        {200, 60, 40}, {40, 180, 90}, {128, 128, 128}, {20, 40, 230}, {255, 255, 255}};
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(5, 1);
    for (int i = 0; i < 5; ++i) {
        for (int c = 0; c < 3; ++c) {
            picture.ScanLine(0)[3 * i + 2 - c] = colours[i][c]; // stored blue, green, red
        }
    }
    ASSERT_TRUE(ConvertToSrgb(picture, test::AdobeRgbProfile()));
    for (int i = 0; i < 5; ++i) {
        double linear[3];
        for (int c = 0; c < 3; ++c) {
            // Adobe RGB's curve is a plain power of 563/256, about 2.199. The grey 128 becomes
            // about 0.2196 linear, which sRGB encodes as about 129, so even a neutral colour
            // shifts a little. The tolerance of 2 below leaves room for rounding in the
            // conversion.
            linear[c] = std::pow(colours[i][c] / 255.0, 563.0 / 256.0);
        }
        for (int c = 0; c < 3; ++c) {
            const double expected =
                SrgbEncoded(toSrgb[c][0] * linear[0] + toSrgb[c][1] * linear[1] + toSrgb[c][2] * linear[2]);
            EXPECT_NEAR(picture.ScanLine(0)[3 * i + 2 - c], expected, 2.0)
                << "colour " << i << " channel " << c;
        }
    }
}

TEST(SrgbConversion, GreyProfilesConvertAndOtherProfilesLeaveThePictureAlone) {
    TBitmap grey = test::SolidBitmap(4, 2, 128, 128, 128);
    ASSERT_TRUE(ConvertToSrgb(grey, test::LinearGreyProfile()));
    for (int i = 0; i < 3; ++i) {
        // Bytes 9 to 11 are the last pixel of the second row, so a conversion that stops early in
        // a row or after the first row fails. With a linear profile 128 stands for 0.502, which
        // sRGB encodes as about 188.
        EXPECT_NEAR(grey.ScanLine(1)[9 + i], SrgbEncoded(128 / 255.0), 1.0);
    }

    // A profile that already describes sRGB still counts as converted, but may move a byte by at
    // most 1. Noise is used so that many different colours pass through.
    const TBitmap noise = test::NoiseBitmap(16, 9, 3);
    TBitmap same = noise;
    ASSERT_TRUE(ConvertToSrgb(same, test::SrgbProfile()));
    for (int y = 0; y < noise.Height(); ++y) {
        for (int i = 0; i < noise.Width() * 3; ++i) {
            EXPECT_NEAR(same.ScanLine(y)[i], noise.ScanLine(y)[i], 1) << y << ", " << i;
        }
    }

    const std::vector<std::uint8_t> lab = test::LabProfile();
    const std::vector<std::uint8_t> cut(lab.begin(), lab.begin() + static_cast<long>(lab.size() / 2));
    // A Lab profile, its first half, no bytes at all, and bytes that form no profile must each be
    // refused. The result has to be false and the picture identical to the byte, so that a failed
    // conversion never leaves it half changed.
    for (const auto& profile : {lab, cut, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(300, 7)}) {
        TBitmap untouched = noise;
        EXPECT_FALSE(ConvertToSrgb(untouched, profile));
        EXPECT_EQ(std::memcmp(untouched.ScanLine(0), noise.ScanLine(0),
                              static_cast<std::size_t>(noise.RowDistance() * noise.Height())),
                  0);
    }
}

// Photos that describe their colours by numbers (HEIF nclx, PNG gAMA and cHRM).
TEST(SrgbConversion, ColoursDescribedByNumbersBecomeSrgb) {
    TBitmap linear = test::SolidBitmap(3, 2, 128, 128, 128);
    ASSERT_TRUE(ConvertToSrgb(linear, ColourDescription{ColourDescription::Curve::Gamma, 1.0}));
    EXPECT_NEAR(linear.ScanLine(1)[4], SrgbEncoded(128 / 255.0), 1.0);

    // Display P3's coordinates of sRGB's pure red, (0.9175, 0.2003, 0.1386).
    ColourDescription p3{ColourDescription::Curve::Srgb};
    // The numbers are x, y pairs for red, green, blue and the white point, in that order; the last
    // pair is D65. Curve and primaries are set separately, and here the curve is sRGB's own, so
    // only the primaries differ from sRGB.
    p3.chromaticities = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
    // The colour is given as blue, green, red: 0.1386, 0.2003 and 0.9175 times 255 are about 35,
    // 51 and 234. Converted, it should be close to pure red, stored as 0, 0, 255.
    TBitmap red = test::SolidBitmap(2, 2, 35, 51, 234);
    ASSERT_TRUE(ConvertToSrgb(red, p3));
    EXPECT_NEAR(red.ScanLine(0)[0], 0, 3);
    EXPECT_NEAR(red.ScanLine(0)[1], 0, 3);
    EXPECT_NEAR(red.ScanLine(0)[2], 255, 1);

    // sRGB itself is left alone but counts as converted; no description converts nothing.
    const TBitmap noise = test::NoiseBitmap(8, 3, 5);
    for (const ColourDescription& colours :
         {ColourDescription{ColourDescription::Curve::Srgb}, ColourDescription{}}) {
        TBitmap same = noise;
        EXPECT_EQ(ConvertToSrgb(same, colours), colours.Present());
        EXPECT_EQ(std::memcmp(same.ScanLine(0), noise.ScanLine(0),
                              static_cast<std::size_t>(noise.RowDistance() * noise.Height())),
                  0);
    }
}

TEST(SizeBudget, FindsTheHighestQualityThatFits) {
    const TBitmap picture = test::NoiseBitmap(120, 90, 11);
    // The size at every quality is measured once, so the expected answers below come from a table
    // that owes nothing to the search under test.
    std::vector<std::size_t> sizes(101);
    for (int q = 0; q <= 100; ++q) {
        sizes[static_cast<std::size_t>(q)] = EncodeJpeg(picture, q).size();
    }
    // Qualities 0 and 1 must give equally large files. A budget that admits 0 then admits 1 as
    // well, and the error text checked at the end can quote either size.
    ASSERT_EQ(sizes[0], sizes[1]);
    for (const int maxQuality : {100, 60, 25, 1, 0}) {
        for (const int target : {1, 2, 10, 24, 25, 26, 40, 59, 60, 80, 99, 100}) {
            // The budget equals the size of an actual encoding, which puts the limit exactly on
            // the edge: a file as large as the budget still fits. With target 25 and a maximum of
            // 60, the answer is therefore at least 25.
            const std::uint64_t budget = sizes[static_cast<std::size_t>(target)];
            // What a walk down from the highest quality finds.
            int expected = -1;
            for (int q = maxQuality; q >= 0 && expected < 0; --q) {
                expected = sizes[static_cast<std::size_t>(q)] <= budget ? q : -1;
            }
            int encodings = 0;
            // The counter sees only encodings made by the search, not those for the table or the
            // comparison. Halving a range of 101 qualities takes at most 7 steps, as 2 to the 7th
            // is 128, so the limit of 8 allows one extra encoding and rules out trying quality
            // after quality.
            const auto encode = [&](int q) {
                ++encodings;
                return EncodeJpeg(picture, q);
            };
            if (expected < 0 || (expected == 0 && maxQuality > 0)) {
                EXPECT_THROW(EncodeWithinBudget(budget, 1, maxQuality, encode), ESizeBudget) << budget;
                continue;
            }
            const FittedJpeg fit = EncodeWithinBudget(budget, 1, maxQuality, encode);
            EXPECT_EQ(fit.quality, expected) << "budget " << budget << " up to " << maxQuality;
            EXPECT_EQ(fit.bytes, EncodeJpeg(picture, fit.quality));
            EXPECT_LE(encodings, 8);
        }
    }
    // A try block is used rather than EXPECT_THROW because the message itself is checked. It must
    // name the budget and the smallest size that could be reached, so a user can tell how far off
    // the limit was.
    try {
        EncodeWithinBudget(100, 1, 25, [&](int q) { return EncodeJpeg(picture, q); });
        FAIL() << "a 100-byte budget cannot be met";
    } catch (const ESizeBudget& e) {
        EXPECT_EQ(e.Message(), "Impossible de tenir en 100 octets : " + std::to_string(sizes[1]) +
                                   " octets même en qualité 0");
    }
}

TEST(EncodeOptions, SmallerFilesThatDecodeToTheDefaultPixels) {
    for (const TBitmap& picture : {test::NoiseBitmap(97, 61, 4), test::GradientBitmap(300, 200)}) {
        for (const int quality : {5, 25, 90}) {
            const auto plain = EncodeJpeg(picture, quality);
            const TBitmap pixels = DecodeJpeg(plain);
            // Optimised Huffman tables and progressive scans change only how the coefficients are
            // stored, not their values. Hence the file may shrink, but each decoded row must match
            // the plain one. The pair with both off is left out, as it is the plain encoding.
            for (const auto& [optimize, progressive] :
                 {std::pair{true, false}, {false, true}, {true, true}}) {
                const auto smaller =
                    EncodeJpeg(picture, quality, {.optimize = optimize, .progressive = progressive});
                EXPECT_LT(smaller.size(), plain.size()) << optimize << progressive << " at " << quality;
                const TBitmap decoded = DecodeJpeg(smaller);
                ASSERT_EQ(decoded.Height(), pixels.Height());
                for (int y = 0; y < pixels.Height(); ++y) {
                    ASSERT_EQ(std::memcmp(decoded.ScanLine(y), pixels.ScanLine(y),
                                          static_cast<std::size_t>(pixels.Width()) * 3),
                              0)
                        << "row " << y << ", " << optimize << progressive << " at " << quality;
                }
            }
        }
    }
}

TEST(ReducedScale, SmallestVectorScaleLeavingNineteenTenthsOfTheWebSize) {
    // 1140 = 1.9 x 600: the boundary on each side of the 1/4 and 1/2 scales.
    const struct {
        // With a web size of 600, 4560 at 2/8 gives exactly 1140 and is accepted, while 4552 gives
        // 1138 and moves up to 4/8. In the same way 2280 at 4/8 gives 1140, and 2272 gives 1136
        // and is read in full. The short side counts too: 9600 x 100 may go down to 1/8, but 9600
        // x 24 stops at 2/8 although its long side would still be 1200.
        int width, height, longSide, eighths;
    } cases[] = {
        {4032, 3024, 600, 4}, {4608, 1976, 600, 2}, {4560, 3040, 600, 2}, {4552, 3035, 600, 4},
        {6000, 4000, 600, 2}, {3000, 2250, 600, 4}, {2280, 1710, 600, 4}, {2272, 1704, 600, 8},
        {800, 600, 600, 8},   {9600, 100, 600, 1},  {9600, 24, 600, 2},   {3024, 4032, 800, 4},
        {6000, 4000, 50, 1},  {1, 1, 600, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReducedScaleEighths(c.width, c.height, c.longSide), c.eighths)
            << c.width << "x" << c.height << " at " << c.longSide;
    }
}

// Convert and Default form the two sides of most comparisons: the same path, size and quality,
// with and without the finishing that applies photo options. Byte equality between them shows that
// an option had no effect, and inequality that it did.
class PhotoOptionsTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir_.File(name);
        WriteFileReplacing(path, bytes);
        return path;
    }

    // Makes one version of the photo and returns it. Succeeded throws the error stored for that
    // version if it failed, so a test can expect ESizeBudget from this call. Settings keep only
    // the address of the finishing, which must stay valid until the conversion returns.
    static FinishedVersion Convert(const std::string& path, const PhotoOptions& options, int longSide = 600,
                                   int quality = 25, int threads = 1) {
        ConversionOptions settings;
        settings.sizes = {longSide};
        settings.quality = quality;
        settings.qualityGiven = true;
        settings.photo = options;
        settings.finishing = &PhotoOptionsFinishing();
        return Succeeded(ConvertPhotoFile(path, JpegPhotoFormat(), settings, threads).versions.at(0));
    }

    // The finishing and photo settings stay untouched here, which makes the result the reference
    // for a conversion without options. Quality is set as in Convert, so that it cannot be the
    // cause of a difference.
    static std::vector<std::uint8_t> Default(const std::string& path, int longSide = 600, int quality = 25) {
        ConversionOptions settings;
        settings.sizes = {longSide};
        settings.quality = quality;
        return Succeeded(ConvertPhotoFile(path, JpegPhotoFormat(), settings).versions.at(0)).bytes;
    }

    // GoogleTest builds a new fixture object for each test, so each has its own directory and may
    // reuse names such as p.jpg.
    test::TempDir dir_;
};

// What --keep-orientation --keep-colours leave: the picture as stored.
constexpr PhotoOptions kAsStored{.autoOrient = false, .srgb = false};

TEST_F(PhotoOptionsTest, WithEveryOptionOffTheBytesAreTheDefaultOnesEvenWithCameraDataAndProfile) {
    const std::string photo =
        Write("p.jpg",
              test::MakePhoto(test::NoiseBitmap(90, 70, 8),
                              test::MakeExifBlock({.orientation = 6, .gps = true}), test::AdobeRgbProfile()));
    // One and two threads must give the same bytes, so how the work is shared out cannot show in
    // the file.
    for (const int threads : {1, 2}) {
        EXPECT_EQ(Convert(photo, kAsStored, 50, 40, threads).bytes, Default(photo, 50, 40));
    }
    const FinishedVersion plain = Convert(photo, kAsStored);
    EXPECT_EQ(plain.quality, 25);
    EXPECT_FALSE(test::ReadExifOf(plain.bytes).present);
}

// Upright and sRGB by default change nothing for a photo that stands as stored and is in sRGB
// already, whether it says so or says nothing.
TEST_F(PhotoOptionsTest, ByDefaultAnUprightSrgbPhotoHasTheDefaultBytes) {
    const TBitmap picture = test::NoiseBitmap(90, 70, 9);
    const struct {
        const char* name;
        std::vector<std::uint8_t> exif;
        std::vector<std::uint8_t> profile;
    } cases[] = {
        {"nothing.jpg", {}, {}},
        {"tag1.jpg", test::MakeExifBlock({.orientation = 1, .gps = true}), {}},
        {"srgb.jpg", test::MakeExifBlock({.orientation = 1}), test::SrgbProfile()},
    };
    for (const auto& c : cases) {
        const std::string photo = Write(c.name, test::MakePhoto(picture, c.exif, c.profile));
        for (const int threads : {1, 2}) {
            EXPECT_EQ(Convert(photo, {}, 50, 40, threads).bytes, Default(photo, 50, 40)) << c.name;
        }
    }
}

TEST_F(PhotoOptionsTest, AutoOrientTurnsEachOrientationUpright) {
    // Stored picture: quadrants red, green above blue, white.
    TBitmap stored;
    stored.SetPixelFormat(TPixelFormat::pf24bit);
    stored.SetSize(64, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The two comparisons form a number from 0 to 3: x = 40, y = 30 gives 2 + 1 = 3, the
            // white quadrant at the bottom right.
            const int quadrant = (y >= 24) * 2 + (x >= 32);
            const std::uint8_t bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
            std::memcpy(stored.ScanLine(y) + 3 * x, bgr[quadrant], 3);
        }
    }
    // The stored quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right) that shows at
    // the upright picture's top left and top right corners.
    const int topLeft[9] = {0, 0, 1, 3, 2, 0, 2, 3, 1};
    // Entry 0 of both tables is a filler, since tags start at 1. For tag 6 the top left shows
    // stored quadrant 2 and the top right quadrant 0: the left side of the stored picture has
    // become the top. Two corners are enough to tell the eight orientations apart.
    const int topRight[9] = {0, 1, 0, 2, 3, 2, 0, 1, 3};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string photo =
            Write("o" + std::to_string(orientation) + ".jpg",
                  test::MakePhoto(stored, test::MakeExifBlock({.orientation = orientation}), {}));
        const FinishedVersion web = Convert(photo, {.autoOrient = true}, 32, 90);
        const TBitmap upright = DecodeJpeg(web.bytes);
        // The stored 64 x 48 shrinks to 32 x 24 for a long side of 32. Tags 5 to 8 put it on its
        // side, so the same limit gives 24 x 32.
        const bool portrait = orientation >= 5;
        EXPECT_EQ(upright.Width(), portrait ? 24 : 32) << orientation;
        EXPECT_EQ(upright.Height(), portrait ? 32 : 24) << orientation;
        EXPECT_EQ(web.size.Width, upright.Width());
        // Compares against 128 instead of exact values because scaling and JPEG shift the colours
        // slightly. The points lie two pixels in from the edges, well clear of the borders between
        // quadrants. Blue weighs 2, green 1 and red 4, so red gives 4 and white 7.
        const auto quadrantAt = [&](int x) {
            const std::uint8_t* p = upright.ScanLine(2) + 3 * x;
            return (p[0] > 128) * 2 + (p[1] > 128) * 1 + (p[2] > 128) * 4;
        };
        // Blue, green, red bits of the stored quadrants' colours.
        const int colourBits[4] = {4, 1, 2, 7};
        EXPECT_EQ(quadrantAt(2), colourBits[topLeft[orientation]]) << "orientation " << orientation;
        EXPECT_EQ(quadrantAt(upright.Width() - 3), colourBits[topRight[orientation]])
            << "orientation " << orientation;
        EXPECT_FALSE(test::ReadExifOf(web.bytes).present);
    }
}

TEST_F(PhotoOptionsTest, KeepExifCopiesTheCameraDataForTheTurnedPicture) {
    const std::string photo = Write(
        "exif.jpg",
        test::MakePhoto(
            test::NoiseBitmap(80, 60, 2),
            test::MakeExifBlock(
                {.orientation = 8, .gps = true, .thumbnail = true, .pixelWidth = 80, .pixelHeight = 60}),
            {}));
    // Tag 8 turns the 80 x 60 picture into 60 x 80, which a long side of 40 reduces to 30 x 40.
    // The camera data must give these final sides and tag 1; an 8 left in place would make viewers
    // turn the picture a second time.
    const auto turned = test::ReadExifOf(Convert(photo, {.autoOrient = true, .keepExif = true}, 40).bytes);
    EXPECT_TRUE(turned.present);
    EXPECT_EQ(turned.orientation, 1);
    EXPECT_EQ(turned.pixelWidth, 30);
    EXPECT_EQ(turned.pixelHeight, 40);
    EXPECT_FALSE(turned.gps || turned.thumbnail);
    EXPECT_EQ(turned.make, "Varnelio Test");

    // The pixels stay as stored here, 40 x 30, so the tag has to remain 8 for viewers to show the
    // picture upright. Position and thumbnail are dropped in both cases.
    const auto asStored = test::ReadExifOf(Convert(photo, {.autoOrient = false, .keepExif = true}, 40).bytes);
    EXPECT_EQ(asStored.orientation, 8);
    EXPECT_EQ(asStored.pixelWidth, 40);
    EXPECT_EQ(asStored.colourSpace, 0xFFFF); // no colour conversion asked for
    EXPECT_FALSE(asStored.gps || asStored.thumbnail);
}

TEST_F(PhotoOptionsTest, SrgbConvertsProfiledPhotosOnlyAndWritesNoProfile) {
    const TBitmap picture = test::GradientBitmap(60, 40);
    const std::string adobe = Write("adobe.jpg", test::MakePhoto(picture, {}, test::AdobeRgbProfile()));
    const std::string plain = Write("plain.jpg", test::MakePhoto(picture, {}, {}));
    const auto converted = Convert(adobe, {.srgb = true}, 60, 90).bytes;
    EXPECT_NE(converted, Default(adobe, 60, 90));
    // Marker 0xE2 is APP2, the segment that carries ICC profiles. Once the pixels are sRGB, the
    // old Adobe RGB profile would make viewers interpret them wrongly.
    for (const auto& segment : test::JpegSegments(converted)) {
        EXPECT_NE(segment.marker, 0xE2);
    }
    EXPECT_EQ(Convert(plain, {.srgb = true}, 60, 90).bytes, Default(plain, 60, 90));
}

// Published sRGB profiles, whatever their makers named them, leave the colours as they are; other
// profiles convert.
TEST_F(PhotoOptionsTest, SrgbProfilesCountAsNoProfile) {
    const auto metadataOf = [](std::vector<std::uint8_t> profile) {
        PhotoMetadata metadata;
        metadata.iccProfile = std::move(profile);
        return metadata;
    };
    // Bytes that form no profile and an empty profile answer false as well: without a usable
    // description there is nothing to convert from.
    EXPECT_FALSE(ChangesColours(metadataOf(test::SrgbProfile())));
    EXPECT_TRUE(ChangesColours(metadataOf(test::AdobeRgbProfile())));
    EXPECT_TRUE(ChangesColours(metadataOf(test::LinearGreyProfile())));
    EXPECT_FALSE(ChangesColours(metadataOf({1, 2, 3})));
    EXPECT_FALSE(ChangesColours({}));

    // Corpus photos: sRGB IEC61966-2.1 (Nikon), its black-scaled variant, and Apple's Generic RGB.
    const struct {
        const char* photo;
        bool srgb;
    } corpus[] = {
        {"jpeg/Nikon_D70.jpg", true},
        {"jpeg/Pentax_K10D.jpg", true},
        {"orientation/rotation-1.jpg", true},
        {"jpeg/orientation/landscape_3.jpg", false},
    };
    for (const auto& c : corpus) {
        const auto dir = test::CorpusDir("");
        const std::string path = dir ? (*dir / c.photo).string() : "";
        // An absent photo is passed over rather than failing the test, so the checks above still
        // count on a machine without the corpus.
        if (path.empty() || !std::filesystem::exists(path)) {
            continue;
        }
        const FileStream file = OpenRegularFileStream(path);
        PhotoReadOptions read;
        read.keepMetadata = true;
        const auto reader = JpegPhotoFormat().open(file.get(), read);
        // An empty profile also answers false to ChangesColours, so the photos expected to be sRGB
        // would pass without proving anything. Metadata is kept explicitly for this reading, and
        // the profile has to be there before the answer is judged.
        ASSERT_FALSE(reader->Metadata().iccProfile.empty()) << c.photo;
        EXPECT_EQ(ChangesColours(reader->Metadata()), !c.srgb) << c.photo;
        // Turning is switched off so that colour conversion alone can make the bytes differ from
        // the default ones.
        if (c.srgb) {
            EXPECT_EQ(Convert(path, {.autoOrient = false}, 200, 60).bytes, Default(path, 200, 60)) << c.photo;
        } else {
            EXPECT_NE(Convert(path, {.autoOrient = false}, 200, 60).bytes, Default(path, 200, 60)) << c.photo;
        }
    }
}

TEST_F(PhotoOptionsTest, MaxSizeCountsTheWholeFileAndNamesTheQuality) {
    const std::string photo =
        Write("budget.jpg",
              test::MakePhoto(test::NoiseBitmap(400, 300, 5), test::MakeExifBlock({.orientation = 1}), {}));
    const PhotoOptions keep{.keepExif = true, .optimize = true};
    const FinishedVersion free = Convert(photo, keep, 200, 80);
    PhotoOptions budget = keep;
    // Two thirds of the unrestricted size forces a lower quality while leaving enough room for the
    // camera data and a usable picture.
    budget.maxBytes = free.bytes.size() * 2 / 3;
    const FinishedVersion fitted = Convert(photo, budget, 200, 80);
    EXPECT_LE(fitted.bytes.size(), budget.maxBytes);
    EXPECT_LT(fitted.quality, 80);
    EXPECT_GT(fitted.quality, 0);
    EXPECT_TRUE(test::ReadExifOf(fitted.bytes).present);
    // One step higher must break the budget, which shows that the quality found is the highest
    // that fits. Converting again at that quality without a budget must give the same bytes, so
    // the limit influences nothing but the quality.
    EXPECT_GT(Convert(photo, keep, 200, fitted.quality + 1).bytes.size(), budget.maxBytes);
    EXPECT_EQ(Convert(photo, keep, 200, fitted.quality).bytes, fitted.bytes);

    budget.maxBytes = 200;
    EXPECT_THROW(Convert(photo, budget, 200, 80), ESizeBudget);

    // Of several sizes, the one that cannot fit fails alone.
    budget.maxBytes = 1500;
    budget.optimize = false;
    ConversionOptions settings;
    // The conversion itself returns normally, and each size holds its own result or error in the
    // order requested. The 400 pixel version throws only when Succeeded opens it, while the 16
    // pixel one is still delivered within 1500 bytes.
    settings.sizes = {400, 16};
    settings.photo = budget;
    settings.finishing = &PhotoOptionsFinishing();
    const ConvertedPhoto both = ConvertPhotoFile(photo, JpegPhotoFormat(), settings);
    EXPECT_THROW(Succeeded(both.versions.at(0)), ESizeBudget);
    EXPECT_LE(Succeeded(both.versions.at(1)).bytes.size(), budget.maxBytes);
}

// A progressive photo is decoded whole before its first row whatever the scale: --fast reads it
// exactly, while the same picture in sequential scans is read at 1/2 for a version of 100 pixels.
TEST_F(PhotoOptionsTest, FastReadsProgressivePhotosExactly) {
    const std::string progressive =
        Write("p.jpg", test::MakeJpeg(test::FixtureKind::ProgressiveRgb, 800, 600));
    const std::string sequential = Write("s.jpg", test::MakeJpeg(test::FixtureKind::Rgb, 800, 600));
    // The inequality for the sequential photo matters as much as the equality: it shows that the
    // fast option really takes another path, so that identical bytes for the progressive photo
    // mean something.
    EXPECT_EQ(Convert(progressive, {.fast = true}, 100).bytes, Default(progressive, 100));
    EXPECT_NE(Convert(sequential, {.fast = true}, 100).bytes, Default(sequential, 100));
}

TEST_F(PhotoOptionsTest, FastStaysCloseToTheExactOutputOnEveryCorpusPhoto) {
    const auto photos = test::CorpusFiles("", {".jpg", ".jpeg"});
    if (photos.empty()) {
        GTEST_SKIP() << "corpus absent";
    }
    for (const auto& path : photos) {
        std::vector<std::uint8_t> exact;
        // The exact conversion goes first and decides whether a photo can be read at all. After
        // that, an error in the fast conversion is no longer excused and fails the test.
        try {
            exact = Default(path.string());
        } catch (const Exception&) {
            continue; // not a photo this program reads
        }
        const FinishedVersion fast =
            Convert(path.string(), {.autoOrient = false, .srgb = false, .fast = true}, 600, 25, 2);
        const TBitmap a = DecodeJpeg(exact);
        const TBitmap b = DecodeJpeg(fast.bytes);
        ASSERT_EQ(a.Width(), b.Width()) << path;
        ASSERT_EQ(a.Height(), b.Height()) << path;
        // A PSNR of 35 dB is a root mean square error of about 4.5 levels out of 255. The sides
        // are asserted first because the measure compares pixels at the same positions.
        EXPECT_GE(test::Psnr(a, b), 35.0) << path;
    }
}

// The columns from x0 to x1 (excluded).
TBitmap Columns(const TBitmap& bitmap, int x0, int x1) {
    // The range must satisfy 0 <= x0 < x1 <= width, and the source must have three bytes per
    // pixel; neither is checked here. Rows are copied one at a time, as the narrower picture has
    // its own row distance.
    TBitmap part;
    part.SetPixelFormat(TPixelFormat::pf24bit);
    part.SetSize(x1 - x0, bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::memcpy(part.ScanLine(y), bitmap.ScanLine(y) + 3 * x0, static_cast<std::size_t>(x1 - x0) * 3);
    }
    return part;
}

// The samples show one scene stored turned each way (each encoded on its own), with the tag's
// value drawn in the middle: upright, their outer thirds show the same scene.
TEST_F(PhotoOptionsTest, CorpusOrientationSamplesAllComeOutAlike) {
    const auto dir = test::CorpusDir("jpeg/orientation");
    if (!dir) {
        GTEST_SKIP() << "corpus absent";
    }
    // At a width of 200 it compares columns 0 to 65 and 134 to 199, leaving out the drawn digit.
    // Taking the lower of the two values means that one matching side cannot hide a wrong one.
    // Both pictures must have the same sides, since the columns are worked out from the first
    // alone.
    const auto outerThirds = [](const TBitmap& a, const TBitmap& b) {
        const int w = a.Width();
        return std::min(test::Psnr(Columns(a, 0, w / 3), Columns(b, 0, w / 3)),
                        test::Psnr(Columns(a, w - w / 3, w), Columns(b, w - w / 3, w)));
    };
    for (const std::string shape : {"landscape", "portrait"}) {
        const auto sample = [&](int orientation) {
            return (*dir / (shape + "_" + std::to_string(orientation) + ".jpg")).string();
        };
        // The stored half-turned sample has the same shape as the reference, so it can be compared
        // directly. Its limit of 18 dB shows that the measure notices a wrong turn, which gives
        // the 22 dB asked of the upright samples its meaning.
        const TBitmap reference = DecodeJpeg(Convert(sample(1), {.autoOrient = true}, 300, 90).bytes);
        // As stored, the half-turned sample is far from the reference.
        EXPECT_LT(outerThirds(DecodeJpeg(Convert(sample(3), kAsStored, 300, 90).bytes), reference), 18.0);
        for (int orientation = 2; orientation <= 8; ++orientation) {
            const TBitmap upright =
                DecodeJpeg(Convert(sample(orientation), {.autoOrient = true}, 300, 90).bytes);
            ASSERT_EQ(upright.Width(), reference.Width()) << sample(orientation);
            ASSERT_EQ(upright.Height(), reference.Height()) << sample(orientation);
            EXPECT_GE(outerThirds(upright, reference), 22.0) << sample(orientation);
        }
    }
}

// Camera data parsers meet hostile files; every corpus photo converts with every option, or
// fails with a message.
TEST_F(PhotoOptionsTest, EveryOptionOnEveryCorpusPhoto) {
    const auto photos = test::CorpusFiles("jpeg", {".jpg", ".jpeg"});
    if (photos.empty()) {
        GTEST_SKIP() << "corpus absent";
    }
    // All options work on the same photo here: it may be read at a reduced scale, is turned and
    // converted, and its camera data has to fit with the picture into 30000 bytes.
    const PhotoOptions all{.autoOrient = true,
                           .srgb = true,
                           .keepExif = true,
                           .optimize = true,
                           .progressive = true,
                           .fast = true,
                           .maxBytes = 30000};
    for (const auto& path : photos) {
        // An Exception with a message is an accepted outcome, for instance when the budget cannot
        // be met. Anything thrown that is not an Exception escapes this handler and fails the
        // test.
        try {
            const FinishedVersion web = Convert(path.string(), all, 400, 60);
            EXPECT_LE(web.bytes.size(), 30000u) << path;
            EXPECT_FALSE(test::ReadExifOf(web.bytes).gps) << path;
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().empty()) << path;
        }
    }
}

} // namespace
} // namespace varnelio
