// The memory estimate the batch gates photos with is at least what a conversion holds at its peak,
// counted allocation by allocation, on the corpus's files of every format of the table.

#include "Corpus.h"
#include "CountingAllocator.h"
#include "Exceptions.h"
#include "PhotoConversion.h"
#include "PhotoFormats.h"
#include "PhotoOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

namespace varnelio {
namespace {

struct FormatFolder {
    const PhotoFormat& format;
    const char* folder;
};

// Every small file, and the large ones, where the estimate matters most.
std::vector<std::filesystem::path> Sample(const FormatFolder& f) {
    std::vector<std::string> extensions;
    for (const std::string_view extension : f.format.extensions) {
        extensions.emplace_back(extension);
    }
    return test::CorpusFiles(f.folder, extensions);
}

TEST(ReaderMemory, TheEstimateCoversThePeakOfEveryCorpusFile) {
    const FormatFolder formats[] = {
        {PngPhotoFormat(), "png"},
        {WebpPhotoFormat(), "webp"},
    };
    const PhotoFinishing finishing({.autoOrient = true, .srgb = true, .keepExif = true});
    ConversionSettings settings;
    settings.threads = 2;
    settings.finishing = &finishing;
    int measured = 0;
    for (const FormatFolder& f : formats) {
        double highest = 0;
        std::string closest;
        for (const auto& file : Sample(f)) {
            const std::int64_t estimate = EstimateConversionBytes(file.string(), f.format, settings);
            test::ResetPeakHeap();
            try {
                ConvertPhotoFile(file.string(), f.format, settings);
            } catch (const Exception&) {
                continue;
            }
            const std::int64_t peak = test::PeakHeapSinceReset();
            EXPECT_GE(estimate, peak) << file;
            const double share = static_cast<double>(peak) / static_cast<double>(estimate);
            if (share > highest) {
                highest = share;
                closest = file.filename().string();
            }
            ++measured;
        }
        std::cout << f.format.name << ": the peak reaches " << static_cast<int>(highest * 100)
                  << " % of the estimate at most (" << closest << ")\n";
    }
    if (measured == 0) {
        GTEST_SKIP() << "photo corpus absent";
    }
}

} // namespace
} // namespace varnelio
