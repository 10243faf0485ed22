#include "photo-options/Orientation.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/PhotoConversion.h"
#include "resample/ResampleReference.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace varnelio {
namespace {

// A 24-bit BMP of the bitmap: the conversion reads exactly its pixels.
std::vector<std::uint8_t> BmpOf(const TBitmap& picture) {
    test::BmpFields fields;
    fields.width = picture.Width();
    fields.height = picture.Height();
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = picture.Height() - 1; y >= 0; --y) {
        const std::uint8_t* row = picture.ScanLine(y);
        rows.emplace_back(row, row + 3 * picture.Width());
    }
    fields.pixels = test::Rows(rows);
    return test::BuildBmp(fields);
}

struct Window {
    int x, y, width, height;
};

TBitmap Cropped(const TBitmap& picture, Window w) {
    TBitmap crop;
    crop.SetPixelFormat(TPixelFormat::pf24bit);
    crop.SetSize(w.width, w.height);
    for (int y = 0; y < w.height; ++y) {
        std::memcpy(crop.ScanLine(y), picture.ScanLine(w.y + y) + 3 * w.x,
                    3 * static_cast<std::size_t>(w.width));
    }
    return crop;
}

// The crop resampled by the reference resampler, as a picture of its own.
TBitmap ReferenceOf(const TBitmap& picture, Window w, int width, int height) {
    TBitmap crop = Cropped(picture, w);
    TBitmap out;
    out.SetSize(width, height);
    ResampleBitmapReference(crop, out, MitchellKernel, 2.0f);
    return out;
}

std::vector<std::uint8_t> Encoded(const TBitmap& picture) {
    return JpegOutputFormat().encode(picture, kDefaultQuality, EncodeOptions{});
}

// round(a * b / c) with halves up, written out again here.
int Round(long long a, long long b, long long c) {
    return static_cast<int>((2 * a * b + c) / (2 * c));
}

// What the rules give, computed apart from the conversion's own code.
struct Expected {
    Window crop;
    int width, height;
};

Expected FitOf(int w, int h, int W, int H) {
    if (static_cast<long long>(w) * H > static_cast<long long>(W) * h) {
        return {{0, 0, w, h}, W, std::max(1, Round(h, W, w))};
    }
    return {{0, 0, w, h}, std::max(1, Round(w, H, h)), H};
}

Expected FillOf(int w, int h, int W, int H, Gravity gravity) {
    int cw = w;
    int ch = h;
    if (static_cast<long long>(w) * H > static_cast<long long>(W) * h) {
        cw = std::max(1, Round(h, W, H));
    } else {
        ch = std::max(1, Round(w, H, W));
    }
    int x = (w - cw) / 2;
    int y = (h - ch) / 2;
    x = gravity == Gravity::Left ? 0 : gravity == Gravity::Right ? w - cw : x;
    y = gravity == Gravity::Top ? 0 : gravity == Gravity::Bottom ? h - ch : y;
    return {{x, y, cw, ch}, W, H};
}

class BoxConversion : public ::testing::Test {
protected:
    ConvertedPhoto Convert(const std::vector<std::uint8_t>& photo, const std::string& name,
                           const ConversionOptions& options, int threads) {
        return ConvertPhotoFile(dir_.Write(name, photo),
                                name.ends_with(".bmp") ? BmpPhotoFormat() : JpegPhotoFormat(), options,
                                threads);
    }

    test::TempDir dir_;
};

// Every box fitted and filled with every gravity, landscape and portrait, among longer sides of
// the same reading, on one thread and two: each version is the reference resampler's bytes for
// the crop cut out in raw pixels, and a longer side beside them is its own alone.
TEST_F(BoxConversion, FitsAndFillsAreTheReferenceOfTheirCropByteForByte) {
    const WebSize boxes[] = {WebSize::Box(120, 80), WebSize::Box(50, 50), WebSize::Box(300, 100),
                             WebSize::Box(7, 90)};
    for (const TSize photoSize : {TSize{401, 300}, TSize{300, 401}}) {
        const TBitmap picture = test::NoiseBitmap(photoSize.Width, photoSize.Height, 17);
        const std::vector<std::uint8_t> bmp = BmpOf(picture);
        ConversionOptions alone;
        alone.sizes = {200};
        const std::vector<std::uint8_t> longSide =
            Succeeded(Convert(bmp, "photo.bmp", alone, 1).versions.at(0)).bytes;
        for (const BoxFit fit : {BoxFit::Fit, BoxFit::Fill}) {
            for (const Gravity gravity :
                 {Gravity::Centre, Gravity::Top, Gravity::Bottom, Gravity::Left, Gravity::Right}) {
                if (fit == BoxFit::Fit && gravity != Gravity::Centre) {
                    continue;
                }
                ConversionOptions options;
                options.sizes = {boxes[0], boxes[1], 200, boxes[2], boxes[3]};
                options.boxFit = fit;
                options.gravity = gravity;
                for (const int threads : {1, 2}) {
                    const ConvertedPhoto web = Convert(bmp, "photo.bmp", options, threads);
                    ASSERT_EQ(web.versions.size(), 5u);
                    EXPECT_EQ(Succeeded(web.versions[2]).bytes, longSide);
                    for (std::size_t i : {0, 1, 3, 4}) {
                        const WebSize& box = options.sizes[i];
                        const Expected e =
                            fit == BoxFit::Fit
                                ? FitOf(photoSize.Width, photoSize.Height, box.width, box.height)
                                : FillOf(photoSize.Width, photoSize.Height, box.width, box.height, gravity);
                        const std::string what = box.Text() + (fit == BoxFit::Fill ? " fill " : " fit ") +
                                                 std::to_string(static_cast<int>(gravity)) + " of " +
                                                 std::to_string(photoSize.Width) + " wide, " +
                                                 std::to_string(threads) + " threads";
                        const FinishedVersion& version = Succeeded(web.versions[i]);
                        EXPECT_EQ(version.size, (TSize{e.width, e.height})) << what;
                        EXPECT_EQ(version.bytes, Encoded(ReferenceOf(picture, e.crop, e.width, e.height)))
                            << what;
                        EXPECT_FALSE(web.versions[i].notEnlarged) << what;
                    }
                }
            }
        }
    }
}

// Shrink-only: a photo that fits its box, or whose crop fits it, keeps its own pixels (the crop's,
// cut out as placed), and says so; one that does not is resampled.
TEST_F(BoxConversion, ShrinkOnlyKeepsTheOwnPixelsOfWhatFitsItsBox) {
    const TBitmap picture = test::NoiseBitmap(90, 40, 3);
    const std::vector<std::uint8_t> bmp = BmpOf(picture);
    ConversionOptions options;
    options.shrinkOnly = true;
    options.sizes = {WebSize::Box(100, 100), WebSize::Box(60, 30)};
    ConvertedPhoto fitted = Convert(bmp, "photo.bmp", options, 2);
    EXPECT_TRUE(fitted.versions[0].notEnlarged);
    EXPECT_EQ(Succeeded(fitted.versions[0]).bytes, Encoded(picture));
    EXPECT_FALSE(fitted.versions[1].notEnlarged);
    EXPECT_EQ(Succeeded(fitted.versions[1]).size, (TSize{60, 27}));

    options.boxFit = BoxFit::Fill;
    options.gravity = Gravity::Right;
    options.sizes = {WebSize::Box(50, 50), WebSize::Box(30, 30)};
    ConvertedPhoto filled = Convert(bmp, "photo.bmp", options, 2);
    EXPECT_TRUE(filled.versions[0].notEnlarged);
    EXPECT_EQ(Succeeded(filled.versions[0]).bytes, Encoded(Cropped(picture, {50, 0, 40, 40})));
    EXPECT_FALSE(filled.versions[1].notEnlarged);
    EXPECT_EQ(Succeeded(filled.versions[1]).bytes, Encoded(ReferenceOf(picture, {50, 0, 40, 40}, 30, 30)));
}

// Attention finds a small detailed subject on a flat background and crops around it; the versions
// of the same reading that need no place, read back from the whole picture, are their own alone.
TEST_F(BoxConversion, AttentionCropsAroundTheDetailedSubject) {
    TBitmap picture = test::SolidBitmap(400, 200, 120, 130, 140);
    const TBitmap patch = test::NoiseBitmap(12, 12, 5);
    for (int row = 0; row < 12; ++row) {
        std::memcpy(picture.ScanLine(90 + row) + 3 * 300, patch.ScanLine(row), 12 * 3);
    }
    const std::vector<std::uint8_t> bmp = BmpOf(picture);
    ConversionOptions options;
    options.boxFit = BoxFit::Fill;
    options.gravity = Gravity::Attention;
    // 120x60 has the photo's own shape: nothing to place, the whole photo resampled.
    options.sizes = {WebSize::Box(100, 100), 150, WebSize::Box(120, 60)};
    ConversionOptions alone;
    alone.sizes = {150};
    for (const int threads : {1, 2}) {
        const ConvertedPhoto web = Convert(bmp, "photo.bmp", options, threads);
        // Columns 299 to 312 hold the detail; the windows of 200 that hold it all start from 113
        // to 200: their middle, 156.
        EXPECT_EQ(Succeeded(web.versions[0]).bytes,
                  Encoded(ReferenceOf(picture, {156, 0, 200, 200}, 100, 100)));
        EXPECT_EQ(Succeeded(web.versions[2]).bytes, Encoded(ReferenceOf(picture, {0, 0, 400, 200}, 120, 60)));
        EXPECT_EQ(Succeeded(web.versions[1]).bytes,
                  Succeeded(Convert(bmp, "photo.bmp", alone, threads).versions[0]).bytes);
    }
}

// A photo shown turned a quarter: its box, its crop and the gravity are the upright picture's;
// the version is the stored crop under it, resampled, then turned.
TEST_F(BoxConversion, ABoxIsThatOfThePhotoSeenUpright) {
    const TBitmap stored = test::NoiseBitmap(120, 200, 8);
    const std::vector<std::uint8_t> jpeg =
        test::MakePhoto(stored, test::MakeExifBlock({.orientation = 6}), {});
    const TBitmap pixels = DecodeJpeg(jpeg);
    ConversionOptions options;
    options.finishing = &PhotoOptionsFinishing();
    options.sizes = {WebSize::Box(50, 30), WebSize::Box(40, 40)};
    options.boxFit = BoxFit::Fill;
    options.gravity = Gravity::Left;
    const ConvertedPhoto web = Convert(jpeg, "phone.jpg", options, 2);
    // Upright 200 x 120: 50x30 crops it to 200 x 120 exactly, kept whole; 40x40 to its left 120 x
    // 120, the stored picture's bottom 120 rows.
    const FinishedVersion& wide = Succeeded(web.versions[0]);
    EXPECT_EQ(wide.size, (TSize{50, 30}));
    EXPECT_EQ(wide.bytes, Encoded(TurnUpright(ReferenceOf(pixels, {0, 0, 120, 200}, 30, 50), 6)));
    const FinishedVersion& square = Succeeded(web.versions[1]);
    EXPECT_EQ(square.bytes, Encoded(TurnUpright(ReferenceOf(pixels, {0, 80, 120, 120}, 40, 40), 6)));

    options.boxFit = BoxFit::Fit;
    options.gravity = Gravity::Centre;
    // Kept whole: the version's reference lives as long as its photo.
    const ConvertedPhoto fittedPhoto = Convert(jpeg, "phone.jpg", options, 1);
    const FinishedVersion& fitted = Succeeded(fittedPhoto.versions[0]);
    EXPECT_EQ(fitted.size, (TSize{50, 30}));
}

} // namespace
} // namespace varnelio
