// The batch's photo options on every format of the table beyond the window's.

#include "formats/BatchPhotoFormats.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/PhotoConversion.h"
#include "tests/support/FormatPhotos.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace varnelio {
namespace {

// Holds the format by reference, so the format must outlive the table.
struct FormatCase {
    const PhotoFormat& format;
    test::PhotoMaker make;
};

// The formats whose pictures stand as their camera data's orientation tag says (HEIF, AVIF and
// JPEG XL turn theirs by their own boxes or header, which their readers apply).
const FormatCase kFormats[] = {
    {PngPhotoFormat(), test::PhotoMakerOf(PngPhotoFormat())},
    {WebpPhotoFormat(), test::PhotoMakerOf(WebpPhotoFormat())},
    {TiffPhotoFormat(), test::PhotoMakerOf(TiffPhotoFormat())},
};

// Converts the photo from memory at one size and returns that version. The stream reads straight
// from the vector's buffer; photo is a parameter of its own, so the buffer outlives the stream,
// which is closed on return.
FinishedVersion Convert(const FormatCase& format, std::vector<std::uint8_t> photo,
                        const PhotoOptions& options, int longSide) {
    ConversionOptions settings;
    settings.sizes = {longSide};
    settings.quality = 90;
    settings.photo = options;
    settings.finishing = &PhotoOptionsFinishing();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(photo.data(), photo.size(), "rb"),
                                                         std::fclose);
    return Succeeded(ConvertPhoto(file.get(), format.format, settings).versions.at(0));
}

// The 80 x 60 picture with orientation 6 stands as 60 x 80, so a long side of 60 gives 45 x 60.
// The version reports the 6 it was turned by, but the camera data written must say 1: its pixels
// are already upright, and a viewer obeying a 6 would turn them again. The position is left out
// while the make and the date are kept.
TEST(FormatOptions, PhotosTurnUprightAndKeepExifCopiesTheCameraDataOfEveryFormat) {
    const auto exif = test::MakeExifBlock({.orientation = 6, .gps = true});
    for (const FormatCase& format : kFormats) {
        const auto photo = format.make(test::NoiseBitmap(80, 60, 3), exif, {});
        const FinishedVersion turned = Convert(format, photo, {.keepExif = true}, 60);
        EXPECT_EQ(turned.size, (TSize{45, 60})) << format.format.name;
        EXPECT_EQ(turned.orientation, 6) << format.format.name;
        const test::ReadBackExif written = test::ReadExifOf(turned.bytes);
        EXPECT_EQ(written.orientation, 1) << format.format.name;
        EXPECT_FALSE(written.gps) << format.format.name;
        EXPECT_EQ(written.make, "Varnelio Test") << format.format.name;
        EXPECT_EQ(written.dateTimeOriginal, "2021:06:05 14:03:00") << format.format.name;

        // Without turning, the same long side gives 60 x 45, and without keepExif no camera data
        // is written at all.
        const FinishedVersion plain = Convert(format, photo, {.autoOrient = false}, 60);
        EXPECT_EQ(plain.size, (TSize{60, 45})) << format.format.name;
        EXPECT_FALSE(test::ReadExifOf(plain.bytes).present) << format.format.name;
    }
}

TEST(FormatOptions, SrgbConvertsTheEmbeddedProfileOfEveryFormat) {
    // Adobe RGB (200, 60, 40) is sRGB (231, 58, 37) or so; without --srgb the samples stay.
    const auto profile = test::AdobeRgbProfile();
    for (const FormatCase& format : kFormats) {
        const auto photo = format.make(test::SolidBitmap(32, 32, 40, 60, 200), {}, profile);
        for (const bool srgb : {false, true}) {
            const TBitmap web = DecodeJpeg(Convert(format, photo, {.srgb = srgb}, 32).bytes);
            // The pixel in the middle of the square, three bytes each in the order blue, green,
            // red, so index 2 is red.
            const std::uint8_t* centre = web.ScanLine(16) + 16 * 3;
            const int red = srgb ? 230 : 200;
            // Red is what tells the two cases apart: 194 to 206 as it is, 224 to 236 converted.
            // The ranges for green, 54 to 66 and 49 to 61, overlap. The margin of 6 leaves room
            // for JPEG's loss.
            EXPECT_NEAR(centre[2], red, 6) << format.format.name << (srgb ? " converted" : " as it is");
            EXPECT_NEAR(centre[1], srgb ? 55 : 60, 6) << format.format.name;
        }
    }
}

} // namespace
} // namespace varnelio
