// HDR photos through the conversion: the gain map resampled, turned and written with the picture,
// the picture's own bytes untouched, and a line for every gain map left out.

#include "encoders/BatchOutputFormats.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/GainMap.h"
#include "pipeline/GainMapJpeg.h"
#include "pipeline/PhotoConversion.h"
#include "resample/Resample.h"
#include "tests/support/Corpus.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/SyntheticImages.h"
#include "ultrahdr/JpegSegments.h"
#include "ultrahdr/UltraHdrReader.h"
#include "ultrahdr/UltraHdrWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace varnelio {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A grey gain map whose rows and columns differ, so that a turn or a wrong size shows.
TBitmap MapPattern(int width, int height) {
    TBitmap map;
    map.SetPixelFormat(TPixelFormat::pf24bit);
    map.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<std::uint8_t>(x * 255 / width / 2 + y * 255 / height / 2);
            std::uint8_t* p = map.ScanLine(y) + 3 * x;
            p[0] = p[1] = p[2] = v;
        }
    }
    return map;
}

GainMapValues Values() {
    GainMapValues values;
    values.gainMapMax = {3, 3, 3};
    values.hdrCapacityMax = 3;
    values.offsetSdr = {0, 0, 0};
    return values;
}

// A 64 x 48 Ultra HDR photo with a 16 x 12 gain map, with camera data when asked.
std::vector<std::uint8_t> HdrPhoto(const std::vector<std::uint8_t>& exif = {}) {
    const std::vector<std::uint8_t> primary = test::MakePhoto(test::NoiseBitmap(64, 48, 3), exif, {});
    return WriteUltraHdr(primary, EncodeGainMapJpeg(MapPattern(16, 12), true, 95), Values());
}

ConvertedVersion Convert(const std::vector<std::uint8_t>& photo, ConversionOptions settings) {
    const std::unique_ptr<std::FILE, FileCloser> file(
        fmemopen(const_cast<std::uint8_t*>(photo.data()), photo.size(), "rb"));
    return ConvertPhoto(file.get(), JpegPhotoFormat(), settings).versions.at(0);
}

// The file's first image without the segments the writer adds, and its gain map as found.
struct Parts {
    std::vector<std::uint8_t> picture;
    UltraHdrReading found;
};

Parts Split(const std::vector<std::uint8_t>& file) {
    Parts parts;
    parts.found = ReadUltraHdr(SpanSource(file));
    std::vector<std::uint8_t> first(
        file.begin(), file.end() - static_cast<std::ptrdiff_t>(parts.found.gainMap.jpeg.size()));
    const SpanSource source(first);
    const std::optional<std::vector<JpegSegment>> segments = ReadApplicationSegments(source);
    // The XMP and MPF segments are the two after the leading JFIF and Exif ones; taken out from the
    // last.
    for (auto s = segments->rbegin(); s != segments->rend(); ++s) {
        if (HasIdentifier(source, *s, kXmpIdentifier) || HasIdentifier(source, *s, kMpfIdentifier)) {
            const auto from = first.begin() + static_cast<std::ptrdiff_t>(s->offset - 4);
            first.erase(from, from + 4 + s->size);
        }
    }
    parts.picture = std::move(first);
    return parts;
}

// What the version's gain map must decode to: the photo's map resampled to its size by the
// kernel, turned, encoded at the stated quality.
TBitmap ExpectedMap(TSize version, int orientation) {
    GainMapPicture map{MapPattern(16, 12), true, Values()};
    // The map as the photo's decoder gives it.
    map.picture = DecodeGainMapJpeg(EncodeGainMapJpeg(map.picture, true, 95), &map.grey);
    GainMapPicture resampled = ResampleGainMap(map, {64, 48}, version, *FindKernel("Mitchell"));
    bool grey = false;
    TBitmap upright = resampled.picture;
    if (orientation == 6) {
        upright.SetSize(resampled.picture.Height(), resampled.picture.Width());
        for (int y = 0; y < upright.Height(); ++y) {
            for (int x = 0; x < upright.Width(); ++x) {
                std::memcpy(upright.ScanLine(y) + 3 * x,
                            resampled.picture.ScanLine(resampled.picture.Height() - 1 - x) + 3 * y, 3);
            }
        }
    }
    return DecodeGainMapJpeg(EncodeGainMapJpeg(upright, true, kGainMapQuality), &grey);
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), 3 * static_cast<std::size_t>(a.Width())) != 0) {
            return false;
        }
    }
    return true;
}

TEST(GainMapSize, KeepsTheMapsScaleRoundingUp) {
    struct Case {
        TSize map, photo, version, expected;
    };
    const Case cases[] = {
        {{960, 540}, {3840, 2160}, {600, 338}, {150, 85}}, // 84.5 rows
        {{960, 540}, {3840, 2160}, {1280, 720}, {320, 180}},
        {{16, 12}, {64, 48}, {20, 15}, {5, 4}},     // 3.75 rows
        {{1000, 3}, {1000, 3}, {7, 1}, {7, 1}},     // a map as large as the photo
        {{1, 1}, {4000, 3000}, {600, 450}, {1, 1}}, // never below one pixel
        {{3, 3}, {10, 10}, {4, 4}, {2, 2}},         // 1.2
    };
    for (const Case& c : cases) {
        const TSize size = GainMapSize(c.map, c.photo, c.version);
        EXPECT_EQ(size, c.expected) << c.map.Width << "x" << c.map.Height << " for " << c.version.Width << "x"
                                    << c.version.Height << ": " << size.Width << "x" << size.Height;
    }
}

TEST(GainMapConversion, EveryRouteWritesTheResampledMapAndThePicturesOwnBytes) {
    const std::vector<std::uint8_t> exif = test::MakeExifBlock({.orientation = 6});
    struct Route {
        const char* what;
        PhotoOptions options; // unused when plain
        bool plain;           // no finishing: encoded row by row as it is
        TSize size;           // of the version, upright
        int orientation;
    };
    const Route routes[] = {
        {"as it is", {}, true, {20, 15}, 1},
        {"through the photo options", {.autoOrient = false, .optimize = true}, false, {20, 15}, 1},
        {"turned upright", {}, false, {15, 20}, 6},
        {"within a size budget", {.autoOrient = false, .maxBytes = 100000}, false, {20, 15}, 1},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        ConversionOptions settings;
        settings.sizes = {20};
        settings.keepGainMap = false;
        settings.photo = route.options;
        settings.finishing = route.plain ? nullptr : &PhotoOptionsFinishing();
        const std::vector<std::uint8_t> photo = HdrPhoto(exif);
        const ConvertedVersion standard = Convert(photo, settings);
        settings.keepGainMap = true;
        const ConvertedVersion hdr = Convert(photo, settings);
        ASSERT_FALSE(hdr.failure);
        EXPECT_EQ(hdr.note, "");
        EXPECT_EQ(hdr.size, route.size);

        const Parts parts = Split(hdr.bytes);
        ASSERT_EQ(parts.found.outcome, UltraHdrOutcome::GainMap) << parts.found.problem;
        EXPECT_EQ(parts.found.gainMap.values, Values());
        EXPECT_EQ(parts.picture, standard.bytes);
        bool grey = false;
        const TBitmap map = DecodeGainMapJpeg(parts.found.gainMap.jpeg, &grey);
        EXPECT_TRUE(grey);
        const TSize stored = route.orientation == 6 ? TSize{20, 15} : route.size;
        EXPECT_TRUE(SamePixels(map, ExpectedMap(stored, route.orientation)))
            << map.Width() << "x" << map.Height();
    }
}

TEST(GainMapConversion, AMapNotCarriedIsNamedOnTheLine) {
    const std::vector<std::uint8_t> photo = HdrPhoto();
    ConversionOptions settings;
    settings.sizes = {20};
    settings.keepGainMap = true;
    settings.format = &WebpOutputFormat();
    EXPECT_EQ(Convert(photo, settings).note, "carte de gain HDR non conservée : le format WebP n'en a pas");
    settings.format = &AvifOutputFormat();
    EXPECT_EQ(Convert(photo, settings).note, "carte de gain HDR non conservée : le format AVIF n'en a pas");

    // A photo that announces a gain map its index does not list; one whose map is no JPEG.
    std::vector<std::uint8_t> broken = photo;
    const UltraHdrReading found = ReadUltraHdr(SpanSource(photo));
    broken[broken.size() - found.gainMap.jpeg.size() + 1] = 0;
    settings.format = &JpegOutputFormat();
    const ConvertedVersion version = Convert(broken, settings);
    EXPECT_EQ(version.note, "carte de gain HDR non conservée : la carte de gain n'est pas une image JPEG");
    settings.keepGainMap = false;
    EXPECT_EQ(Convert(broken, settings).bytes, version.bytes);
    EXPECT_EQ(Convert(broken, settings).note, "");
}

TEST(GainMapConversion, CorpusPhotoKeepsItsQuarterSizeMap) {
    const auto dir = test::CorpusDir("gainmap");
    if (!dir) {
        GTEST_SKIP() << "corpus absent";
    }
    ConversionOptions settings;
    settings.keepGainMap = true;
    const ConvertedPhoto photo =
        ConvertPhotoFile((*dir / "ultra-hdr.jpg").string(), JpegPhotoFormat(), settings);
    const FinishedVersion& web = Succeeded(photo.versions.at(0));
    EXPECT_EQ(web.size, (TSize{600, 338}));
    const UltraHdrReading found = ReadUltraHdr(SpanSource(web.bytes));
    ASSERT_EQ(found.outcome, UltraHdrOutcome::GainMap);
    EXPECT_DOUBLE_EQ(found.gainMap.values.gainMapMax[0], 6.64386);
    EXPECT_DOUBLE_EQ(found.gainMap.values.hdrCapacityMax, 6.64386);
    bool grey = false;
    const TBitmap map = DecodeGainMapJpeg(found.gainMap.jpeg, &grey);
    EXPECT_EQ(map.Width(), 150);
    EXPECT_EQ(map.Height(), 85);
}

} // namespace
} // namespace varnelio
