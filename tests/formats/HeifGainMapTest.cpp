// The corpus's HDR phone photos in HEIF and AVIF: their gain maps, ISO 21496-1 or Apple's, read
// through libheif and written as Ultra HDR web versions.

#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "pipeline/GainMapJpeg.h"
#include "pipeline/PhotoConversion.h"
#include "tests/support/Corpus.h"
#include "ultrahdr/AppleGainMap.h"
#include "ultrahdr/UltraHdrReader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnelio {
namespace {

// A web version with what was read back from its own bytes. mapSize is filled in only when found
// holds a gain map.
struct Web {
    FinishedVersion version;
    UltraHdrReading found;
    TSize mapSize;
};

// Converts a corpus photo with its gain map kept, then reads the map back from the JPEG written,
// so the tests check what a reader of the web version would find. Returns nothing when the folder
// or the file is absent, which the tests take as a reason to skip.
std::optional<Web> Convert(const std::string& folder, const std::string& name, const PhotoFormat& format) {
    const auto dir = test::CorpusDir(folder);
    if (!dir || !std::filesystem::exists(*dir / name)) {
        return std::nullopt;
    }
    ConversionOptions settings;
    settings.keepGainMap = true;
    Web web;
    web.version = Succeeded(ConvertPhotoFile(*dir / name, format, settings).versions.at(0));
    web.found = ReadUltraHdr(SpanSource(web.version.bytes));
    // With another outcome there is no map to decode; the tests then stop at their own assertion,
    // which prints the version's note.
    if (web.found.outcome == UltraHdrOutcome::GainMap) {
        bool grey = false;
        const TBitmap map = DecodeGainMapJpeg(web.found.gainMap.jpeg, &grey);
        web.mapSize = {map.Width(), map.Height()};
    }
    return web;
}

// The same value for the three channels, as a map with one set of values is compared with
// per-channel arrays.
std::array<double, 3> Three(double value) {
    return {value, value, value};
}

TEST(HeifGainMap, IsoToneMapItemGivesItsValues) {
    // iOS 18's HEIC: the tone-map item, derived from the primary image and Apple's gain map.
    const std::optional<Web> web = Convert("gainmap", "apple-heic-gainmap.heic", HeifPhotoFormat());
    if (!web) {
        GTEST_SKIP() << "corpus absent";
    }
    ASSERT_EQ(web->found.outcome, UltraHdrOutcome::GainMap) << web->version.note;
    EXPECT_EQ(web->version.note, "");
    GainMapValues expected;
    // The values are written as fractions of a million and compared without a tolerance, so they
    // must come through the conversion unrounded: 2787109 / 1e6 is 2.787109, both the map's
    // maximum and the upper capacity.
    expected.gainMapMin = Three(-7381 / 1e6);
    expected.gainMapMax = Three(2787109 / 1e6);
    expected.gamma = Three(896973 / 1e6);
    expected.offsetSdr = Three(10 / 1e6);
    expected.offsetHdr = Three(10 / 1e6);
    expected.hdrCapacityMin = 0;
    expected.hdrCapacityMax = 2787109 / 1e6;
    EXPECT_EQ(web->found.gainMap.values, expected);
    // The 2142 x 2856 map of the upright 4284 x 5712 picture, at 450 x 600.
    EXPECT_EQ(web->version.size, (TSize{450, 600}));
    // The map keeps its proportion to the picture, half of each side: 225 x 300 for 450 x 600.
    EXPECT_EQ(web->mapSize, (TSize{225, 300}));
}

TEST(HeifGainMap, AppleAuxiliaryImageTakesTheHeadroomOfItsMakerNote) {
    // An iPhone 13's HEIC: Apple's gain map alone, its maker note's tags 0.843209 and 0.008020.
    const std::optional<Web> web = Convert("heif", "iphone_13_pro_max.HEIC", HeifPhotoFormat());
    if (!web) {
        GTEST_SKIP() << "corpus absent";
    }
    ASSERT_EQ(web->found.outcome, UltraHdrOutcome::GainMap) << web->version.note;
    // The second tag as its exact fraction: -20 x 0.0080202 + 1.8 is about 1.6396 stops. The
    // rounded 0.008020 would be off by some 3e-6, far beyond the 1e-12 allowed below.
    const double stops = -20 * (3376.0 / 420939) + 1.8;
    EXPECT_NEAR(web->found.gainMap.values.gainMapMax[0], stops, 1e-12);
    EXPECT_NEAR(web->found.gainMap.values.hdrCapacityMax, stops, 1e-12);
    EXPECT_EQ(web->found.gainMap.values.gamma, Three(1));
    EXPECT_EQ(web->mapSize, (TSize{225, 300}));
}

TEST(HeifGainMap, AvifGainMapOfThreeChannelsStaysInColour) {
    const std::optional<Web> web = Convert("avif", "seine_sdr_gainmap_srgb.avif", AvifPhotoFormat());
    if (!web) {
        GTEST_SKIP() << "corpus absent";
    }
    ASSERT_EQ(web->found.outcome, UltraHdrOutcome::GainMap) << web->version.note;
    EXPECT_EQ(web->found.gainMap.values.channels, 3);
    EXPECT_EQ(web->found.gainMap.values.hdrCapacityMax, 1.3);
    EXPECT_EQ(web->mapSize, (TSize{600, 450})); // a map as large as the picture
}

// A map that cannot be carried does not fail the conversion: the version is still made, and its
// note gives the reason, a different one for each case here.
TEST(HeifGainMap, MapsThatCannotBeUsedOrCarriedAreNamed) {
    const auto dir = test::CorpusDir("avif");
    if (!dir) {
        GTEST_SKIP() << "corpus absent";
    }
    ConversionOptions settings;
    settings.keepGainMap = true;
    // Takes settings by reference, so a change made to them between calls applies to the calls
    // that follow.
    const auto note = [&](const std::string& name) {
        return Succeeded(ConvertPhotoFile(*dir / name, AvifPhotoFormat(), settings).versions.at(0)).note;
    };
    EXPECT_EQ(note("unsupported_gainmap_version.avif"),
              "carte de gain HDR non conservée : élément tmap de version 99 non pris en charge");
    EXPECT_EQ(note("unsupported_gainmap_minimum_version.avif"),
              "carte de gain HDR non conservée : métadonnées ISO 21496-1 de version 99 non prises en charge");
    EXPECT_EQ(note("gainmap_oriented.avif"),
              "carte de gain HDR non conservée : carte de gain d'une image AVIF tournée non prise en charge");
    EXPECT_EQ(note("seine_hdr_gainmap_wrongaltr.avif"),
              "carte de gain HDR non conservée : image de base HDR (ISO 21496-1) non prise en charge");
    // Set last, as the cases above need the default output. This photo's map is carried in the
    // test before, so here the output format alone is the reason for losing it.
    settings.format = &AvifOutputFormat();
    EXPECT_EQ(note("seine_sdr_gainmap_srgb.avif"),
              "carte de gain HDR non conservée : le format AVIF n'en a pas");
}

} // namespace
} // namespace varnelio
