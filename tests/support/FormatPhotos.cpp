/*
 * Maps each photo format to a function that makes a file of that format from a bitmap, camera data
 * and a colour profile. The adapters here reshape the bitmap's blue-green-red scan lines into what
 * BuildBmp, MakeHeif and MakeJxl take; the other makers already have the PhotoMaker signature and
 * go into the table directly.
 */
#include "tests/support/FormatPhotos.h"

#include "formats/BatchPhotoFormats.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/HeifFiles.h"
#include "tests/support/JxlFiles.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/TiffFiles.h"
#include "tests/support/WebpFiles.h"

#include <utility>

namespace varnelio::test {

namespace {

// BMP carries neither camera data nor a profile.
std::vector<std::uint8_t> BmpPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>&,
                                   const std::vector<std::uint8_t>&) {
    std::vector<std::vector<std::uint8_t>> rows;
    // BMP stores the bottom row first, and Rows adds the padding.
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        rows.emplace_back(bitmap.ScanLine(y), bitmap.ScanLine(y) + 3 * bitmap.Width());
    }
    BmpFields fields;
    fields.width = bitmap.Width();
    fields.height = bitmap.Height();
    fields.pixels = Rows(rows);
    return BuildBmp(fields);
}

// Red, green, blue samples of every pixel, row by row.
std::vector<std::uint8_t> RgbSamples(const TBitmap& bitmap) {
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint8_t* bgr = bitmap.ScanLine(y) + 3 * x;
            // Swaps the stored blue, green, red into the red, green, blue order the encoders are
            // given.
            samples.insert(samples.end(), {bgr[2], bgr[1], bgr[0]});
        }
    }
    return samples;
}

std::vector<std::uint8_t> AvifPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile) {
    // The avif flag makes MakeHeif pick AV1 in place of HEVC; the rest of its path is the same.
    HeifPicture picture{.width = bitmap.Width(), .height = bitmap.Height(), .avif = true};
    // Copied one by one because MakeHeif's samples may be deeper than the 8 bits supplied here.
    for (const std::uint8_t sample : RgbSamples(bitmap)) {
        picture.samples.push_back(sample);
    }
    picture.iccProfile = iccProfile;
    picture.exif = exif;
    return MakeHeif(picture);
}

std::vector<std::uint8_t> JxlPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                   const std::vector<std::uint8_t>& iccProfile) {
    JxlFixture fixture{.width = bitmap.Width(), .height = bitmap.Height()};
    fixture.samples = RgbSamples(bitmap);
    fixture.exif = exif;
    fixture.iccProfile = iccProfile;
    return MakeJxl(fixture);
}

} // namespace

PhotoMaker PhotoMakerOf(const PhotoFormat& format) {
    const std::pair<const PhotoFormat*, PhotoMaker> makers[] = {
        {&JpegPhotoFormat(), MakePhoto}, {&BmpPhotoFormat(), BmpPhoto},   {&PngPhotoFormat(), PngPhoto},
        {&WebpPhotoFormat(), WebpPhoto}, {&TiffPhotoFormat(), TiffPhoto}, {&HeifPhotoFormat(), HeifPhoto},
        {&AvifPhotoFormat(), AvifPhoto}, {&JxlPhotoFormat(), JxlPhoto},
    };
    for (const auto& [row, make] : makers) {
        // Rows are matched by address, not by content, so the caller must pass the very object the
        // format function returns; a copy of it would find no maker.
        if (row == &format) {
            return make;
        }
    }
    return nullptr;
}

} // namespace varnelio::test
