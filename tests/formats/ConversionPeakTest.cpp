// The memory estimate the batch gates photos with is at least what a conversion holds at its peak,
// counted allocation by allocation: under every combination of the options that cost memory, on
// hostile photos made here and on the corpus's files of every format of the table.

#include "formats/BatchPhotoFormats.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/PhotoConversion.h"
#include "platform/core/FileOpening.h"
#include "tests/formats/CountingAllocator.h"
#include "tests/support/Corpus.h"
#include "tests/support/HeifFiles.h"
#include "tests/support/JxlFiles.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/RawExif.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <zlib.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

// The options that cost memory, as bits of a combination.
enum Option : unsigned {
    kAutoOrient = 1,
    kSrgb = 2,
    kKeepExif = 4,
    kMaxSize = 8,
    kOptimize = 16,
    kProgressive = 32,
    kFast = 64,
    kEveryOption = 127,
    kTargetQuality = 128, // searched by its own encodings and comparisons, so apart from the others
};

struct Combination {
    unsigned options = 0;
    std::uint64_t budget = 0; // --max-size, when the combination has it
    int quality = 25;
};

std::string Describe(const Combination& c, int longSide) {
    std::ostringstream text;
    text << "-s " << longSide << " -q " << c.quality << ((c.options & kAutoOrient) ? " --auto-orient" : "")
         << ((c.options & kSrgb) ? " --srgb" : "") << ((c.options & kKeepExif) ? " --keep-exif" : "")
         << ((c.options & kMaxSize) ? " --max-size " + std::to_string(c.budget) : "")
         << ((c.options & kOptimize) ? " --optimize" : "")
         << ((c.options & kProgressive) ? " --progressive" : "") << ((c.options & kFast) ? " --fast" : "")
         << ((c.options & kTargetQuality) ? " --target-quality 1" : "");
    return text.str();
}

std::vector<Combination> Combinations(std::initializer_list<unsigned> options, std::uint64_t budget,
                                      int quality = 25) {
    std::vector<Combination> all;
    for (const unsigned o : options) {
        all.push_back({o, budget, quality});
    }
    return all;
}

std::vector<Combination> EveryCombination(std::uint64_t budget) {
    std::vector<Combination> all;
    for (unsigned o = 0; o <= kEveryOption; ++o) {
        all.push_back({o, budget});
    }
    return all;
}

// The share of its estimate a conversion reached at most, and where.
struct Closest {
    double share = 0;
    std::string where;
};

// What the conversion held at its peak against its own estimate; a file it cannot estimate fails
// before it holds anything much. A conversion that fails still counts what it held until then.
void ExpectEstimateCoversPeak(const fs::path& photo, const PhotoFormat& format,
                              const std::vector<Combination>& combinations, const std::vector<int>& longSides,
                              Closest* closest = nullptr) {
    for (const int longSide : longSides) {
        for (const Combination& c : combinations) {
            const PhotoOptions options({.autoOrient = (c.options & kAutoOrient) != 0,
                                        .srgb = (c.options & kSrgb) != 0,
                                        .keepExif = (c.options & kKeepExif) != 0,
                                        .optimize = (c.options & kOptimize) != 0,
                                        .progressive = (c.options & kProgressive) != 0,
                                        .fast = (c.options & kFast) != 0,
                                        .maxBytes = (c.options & kMaxSize) != 0 ? c.budget : 0,
                                        .maxDistance = (c.options & kTargetQuality) != 0 ? 1.0 : 0});
            ConversionOptions settings;
            settings.sizes = {longSide};
            settings.quality = c.quality;
            settings.qualityGiven = true;
            settings.photo = options;
            settings.finishing = &PhotoOptionsFinishing();
            const std::int64_t estimate = EstimateConversionBytes(photo.string(), format, settings, 2);
            std::int64_t peak = 0;
            {
                const FileStream file = OpenRegularFileStream(photo.string());
                test::ResetPeakHeap();
                try {
                    const ConvertedPhoto web = ConvertPhoto(file.get(), format, settings, 2);
                } catch (const std::exception&) {
                }
                peak = test::PeakHeapSinceReset();
            }
            const std::int64_t allowed = estimate > 0 ? estimate : std::int64_t{4} << 20;
            EXPECT_GE(allowed, peak) << photo.filename() << " " << Describe(c, longSide) << ": estimate "
                                     << estimate << ", peak " << peak;
            const double share = static_cast<double>(peak) / static_cast<double>(allowed);
            if (closest != nullptr && share > closest->share) {
                *closest = {share, photo.filename().string() + " " + Describe(c, longSide)};
            }
        }
    }
}

// Photos made here: a phone portrait with camera data and a profile, and camera data and segments
// made to cost memory (entries claiming more than their segment, IFDs used again, a maker note
// that claims too much, an orientation stored as LONG, a hundred segments of 64 KB).
TEST(ConversionPeak, HostilePhotosUnderEveryOptionCombination) {
    test::TempDir dir;
    const TBitmap picture = test::NoiseBitmap(64, 61, 3);
    std::vector<std::uint8_t> xmp = {'h', 't', 't', 'p', ':', '/', '/'};
    xmp.resize(65000, 'x');
    std::vector<std::vector<std::uint8_t>> manySegments(100, xmp);
    manySegments.push_back(test::MakeExifBlock({.orientation = 6}));
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> photos = {
        {"phone.jpg", test::MakePhoto(picture, test::MakeExifBlock({.orientation = 6, .gps = true}),
                                      test::AdobeRgbProfile())},
        {"claims.jpg", test::MakePhoto(picture, test::OverlappingClaimsExif(2700, 32000, false), {})},
        {"reused.jpg", test::MakePhoto(picture, test::OverlappingClaimsExif(4, 100, true), {})},
        {"maker-note.jpg", test::MakePhoto(picture, test::CanonNoteExif(240, 60000), {})},
        {"long-orientation.jpg", test::MakePhoto(picture, test::LongOrientationExif(8), {})},
        {"segments.jpg", test::MakePhotoWithSegments(picture, manySegments, {})},
    };
    for (const auto& [name, bytes] : photos) {
        ExpectEstimateCoversPeak(dir.Write(name, bytes), JpegPhotoFormat(), EveryCombination(3000), {600});
    }
    ExpectEstimateCoversPeak(dir.File("phone.jpg"), JpegPhotoFormat(),
                             Combinations({0, kAutoOrient, kMaxSize, kProgressive, kEveryOption}, 3000),
                             {4000});
    ExpectEstimateCoversPeak(
        dir.File("phone.jpg"), JpegPhotoFormat(),
        Combinations({kTargetQuality, kTargetQuality | kMaxSize, kEveryOption | kTargetQuality}, 3000, 100),
        {600, 1600});
}

// Random pixels give the largest streams a picture of its size can give, most of all at the
// highest qualities; upscaled, they stay nearly as costly.
TEST(ConversionPeak, RandomPixelsAtEveryQuality) {
    test::TempDir dir;
    const std::string path = dir.Write("noise.jpg", test::MakePhoto(test::NoiseBitmap(1200, 900, 5), {}, {}));
    for (const int quality : {25, 50, 75, 90, 95, 100}) {
        ExpectEstimateCoversPeak(
            path, JpegPhotoFormat(),
            Combinations({0, kOptimize, kProgressive, kMaxSize | kAutoOrient}, 3000, quality), {1200, 2400});
    }
}

// JPEG XL photos, which no folder of the corpus holds: lossy and lossless, 8 and 16 bits, alpha,
// camera data and a profile, turned.
TEST(ConversionPeak, JxlPhotosStayWithinTheirEstimate) {
    test::TempDir dir;
    std::vector<std::uint8_t> samples(1200 * 900 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    const std::vector<std::uint8_t> rgb(samples.begin(), samples.begin() + 1200 * 900 * 3);
    const std::vector<std::pair<std::string, test::JxlFixture>> photos = {
        {"lossy.jxl", {.width = 1200, .height = 900, .samples = rgb, .lossless = false}},
        {"lossless.jxl", {.width = 1200, .height = 900, .samples = rgb}},
        {"alpha-16.jxl", {.width = 600, .height = 900, .channels = 4, .bits = 16, .samples = samples}},
        {"photo.jxl",
         {.width = 1200,
          .height = 900,
          .samples = rgb,
          .lossless = false,
          .orientation = 6,
          .exif = test::MakeExifBlock({.orientation = 6, .gps = true}),
          .iccProfile = test::AdobeRgbProfile()}},
    };
    for (const auto& [name, fixture] : photos) {
        ExpectEstimateCoversPeak(dir.Write(name, test::MakeJxl(fixture)), JxlPhotoFormat(),
                                 Combinations({0, kEveryOption & ~kFast}, 20000), {600});
    }
}

// zTXt chunks that inflate to 64 MB each and a tEXt past what libpng takes (which refuses the file
// for it unless it is passed over).
std::vector<std::uint8_t> PngWithTexts() {
    test::PngPicture picture{.width = 8, .height = 8, .colourType = test::kPngGrey};
    picture.samples.assign(64, 128);
    std::vector<std::uint8_t> png = test::MakePng(picture);
    const std::vector<std::uint8_t> zeros(64 << 20, 0);
    std::vector<std::uint8_t> compressed(compressBound(zeros.size()));
    uLongf size = compressed.size();
    compress2(compressed.data(), &size, zeros.data(), zeros.size(), 9);
    compressed.resize(size);
    // A keyword, its end and the compression method, then the text.
    constexpr char kKeyword[] = "bomb";
    std::vector<std::uint8_t> ztxt(sizeof kKeyword + 1 + compressed.size(), 0);
    std::copy_n(kKeyword, sizeof kKeyword - 1, ztxt.begin());
    std::copy(compressed.begin(), compressed.end(), ztxt.begin() + sizeof kKeyword + 1);
    for (int i = 0; i < 8; ++i) {
        png = test::WithPngChunk(std::move(png), "zTXt", ztxt);
    }
    std::vector<std::uint8_t> text(6 << 20, 'x');
    text[4] = 0; // after the keyword
    return test::WithPngChunk(std::move(png), "tEXt", text);
}

// What a file's metadata could make the libraries copy is bounded by the allowance for it, however
// much the file holds: HEIF and AVIF items that are no pictures, PNG text chunks.
TEST(ConversionPeak, MetadataPastTheAllowanceIsLeftUnread) {
    test::TempDir dir;
    const std::vector<std::uint16_t> grey(64 * 48 * 3, 128);
    const test::HeifPicture heif{.width = 64,
                                 .height = 48,
                                 .samples = grey,
                                 .exif = test::MakeExifBlock({.orientation = 6}),
                                 .xmpItems = 100,
                                 .xmpBytes = 1 << 20};
    test::HeifPicture avif = heif;
    avif.avif = true;
    const struct {
        std::string name;
        std::vector<std::uint8_t> bytes;
        const PhotoFormat& format;
    } photos[] = {
        {"xmp.heic", test::MakeHeif(heif), HeifPhotoFormat()},
        {"xmp.avif", test::MakeHeif(avif), AvifPhotoFormat()},
        {"texts.png", PngWithTexts(), PngPhotoFormat()},
    };
    for (const auto& photo : photos) {
        const std::string path = dir.Write(photo.name, photo.bytes);
        ExpectEstimateCoversPeak(path, photo.format, Combinations({0, kEveryOption & ~kFast}, 20000), {600});
        ConversionOptions settings;
        settings.finishing = &PhotoOptionsFinishing();
        settings.photo.keepExif = true;
        const FileStream file = OpenRegularFileStream(path);
        test::ResetPeakHeap();
        const ConvertedPhoto web = ConvertPhoto(file.get(), photo.format, settings);
        const std::int64_t peak = test::PeakHeapSinceReset();
        // The file itself, as HEIF and AVIF files are read whole; the metadata kept, in two copies.
        const auto fileBytes = static_cast<std::int64_t>(photo.bytes.size());
        EXPECT_LT(peak, (photo.name == "texts.png" ? 0 : fileBytes + 2 * kMaxMetadataBytes) + (16 << 20))
            << photo.name;
        const std::vector<std::uint8_t>& out = Succeeded(web.versions.at(0)).bytes;
        const std::string_view exif = "Exif";
        const bool kept = std::search(out.begin(), out.end(), exif.begin(), exif.end()) != out.end();
        EXPECT_EQ(kept, photo.name != "texts.png")
            << photo.name << ": the camera data, the first item, is read";
    }
}

// The corpus, each photo with no option, with them all, and the two ways of reading (in full, or
// reduced with --fast).
TEST(ConversionPeak, EveryCorpusPhotoStaysWithinItsEstimate) {
    std::vector<std::string> extensions;
    for (const PhotoFormat* format : BatchPhotoFormats()) {
        extensions.insert(extensions.end(), format->extensions.begin(), format->extensions.end());
    }
    int measured = 0;
    for (const char* folder : {"jpeg", "large", "bmp", "png", "heif", "avif", "webp", "tiff"}) {
        Closest closest;
        for (const fs::path& photo : test::CorpusFiles(folder, extensions)) {
            ExpectEstimateCoversPeak(photo, *FindBatchPhotoFormat(photo.string()),
                                     Combinations({0, kFast, kEveryOption & ~kFast, kEveryOption}, 20000),
                                     {600}, &closest);
            ++measured;
        }
        if (!closest.where.empty()) {
            std::cout << folder << ": the peak reaches " << static_cast<int>(closest.share * 100)
                      << " % of the estimate at most (" << closest.where << ")\n";
        }
    }
    if (measured == 0) {
        GTEST_SKIP() << "photo corpus absent";
    }
}

} // namespace
} // namespace varnelio
