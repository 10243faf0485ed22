// The memory estimate the batch gates photos with is at least what a conversion to each output
// format holds at its peak, the encoders' own buffers and the quality searches' trials included,
// counted allocation by allocation on a large photo of the corpus.

#include "encoders/BatchOutputFormats.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/PhotoConversion.h"
#include "tests/formats/CountingAllocator.h"
#include "tests/support/Corpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace varnelio {
namespace {

struct MemoryCase {
    const char* format;
    int longSide;
    PhotoOptions options;
    bool lossless = false;
    int threads = 2; // with more, several qualities are compared at once
};

TEST(EncoderMemory, TheEstimateCoversThePeakOfEveryOutputFormat) {
    // A 12 MP photo, the size the speed targets are set for, with its camera data.
    const auto large = test::CorpusDir("large");
    if (!large || !std::filesystem::exists(*large / "olympus-ep3_4032x3024.jpg")) {
        GTEST_SKIP() << "photo corpus absent";
    }
    const std::string photo = (*large / "olympus-ep3_4032x3024.jpg").string();
    const PhotoOptions all{.autoOrient = true, .srgb = true, .keepExif = true};
    const MemoryCase cases[] = {
        {"webp", 600, all},
        {"webp", 2400, all},
        {"webp", 2400, {}, true},
        {"avif", 600, all},
        {"avif", 2400, all},
        {"webp", 600, {.keepExif = true, .maxBytes = 20000}},
        {"avif", 600, {.keepExif = true, .maxBytes = 20000}},
        {"jpeg", 600, {.maxDistance = 1.5}},
        {"webp", 600, {.maxDistance = 1.5}},
        {"avif", 600, {.maxDistance = 1.5}},
        {"jxl", 600, all},
        {"jxl", 2400, all},
        {"jxl", 2400, {}, true},
        {"jxl", 600, {.keepExif = true, .maxBytes = 20000}},
        {"jxl", 600, {.maxDistance = 1.5}},
        {"jpeg", 1600, {.autoOrient = true, .maxBytes = 150000, .maxDistance = 1.0}},
        {"jpeg", 600, {.maxDistance = 1.5}, false, 8},
        {"avif", 600, {.keepExif = true, .maxDistance = 1.5}, false, 8},
        {"webp", 600, {.maxDistance = 1.5}, false, 8},
        {"jxl", 600, {.keepExif = true, .maxDistance = 1.5}, false, 8},
    };
    for (const MemoryCase& c : cases) {
        ConversionOptions settings;
        settings.sizes = {c.longSide};
        settings.qualityGiven = true;
        settings.format = FindBatchOutputFormat(c.format);
        settings.lossless = c.lossless;
        settings.photo = c.options;
        settings.finishing = &PhotoOptionsFinishing();
        const std::string label = std::string(c.format) + " at " + std::to_string(c.longSide) +
                                  (c.lossless ? ", lossless" : "") +
                                  (c.options.maxDistance > 0 ? ", within a distance" : "") +
                                  (c.options.maxBytes > 0 ? ", within a budget" : "") +
                                  (c.threads != 2 ? ", " + std::to_string(c.threads) + " threads" : "");
        const std::int64_t estimate = EstimateConversionBytes(photo, JpegPhotoFormat(), settings, c.threads);
        test::ResetPeakHeap();
        const ConvertedPhoto web = ConvertPhotoFile(photo, JpegPhotoFormat(), settings, c.threads);
        const std::int64_t peak = test::PeakHeapSinceReset();
        ASSERT_NO_THROW(Succeeded(web.versions.front())) << label;
        EXPECT_GE(estimate, peak) << label;
        std::cout << label << ": peak " << peak / 1024 << " KiB, " << peak * 100 / estimate
                  << " % of the estimate\n";
    }
}

} // namespace
} // namespace varnelio
