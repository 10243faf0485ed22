// --target-quality chooses, on the corpus's large photos in every output format, the qualities it
// chose when each comparison went through libjxl's public API one at a time: the comparer that
// keeps its reference gives the same distances, and comparing several qualities at once takes the
// same steps.

#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/PhotoConversion.h"
#include "tests/support/Corpus.h"
#include "tests/support/WebPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace varnelio {
namespace {

constexpr std::array<double, 3> kDistances = {1.0, 1.5, 2.5};
constexpr std::array<const char*, 4> kFormats = {"jpeg", "webp", "avif", "jxl"};

struct Chosen {
    const char* photo;
    // For each format above, the quality at each distance above.
    std::array<std::array<int, 3>, 4> qualities;
};

// What the search chose one comparison at a time through libjxl's public API, at 600 pixels.
constexpr Chosen kChosen[] = {
    {"elephants_5640x3172.jpg", {{{90, 76, 34}, {88, 79, 44}, {87, 69, 36}, {87, 76, 47}}}},
    {"iphone6_3264x2448.jpg", {{{86, 67, 30}, {86, 77, 36}, {85, 66, 33}, {84, 71, 35}}}},
    {"jolla_3264x2448.jpg", {{{85, 65, 31}, {91, 83, 55}, {92, 76, 40}, {83, 68, 30}}}},
    {"kleiber_6028x3391.jpg", {{{78, 56, 27}, {90, 79, 42}, {85, 57, 27}, {78, 58, 21}}}},
    {"nokia83_4608x1976.jpg", {{{88, 70, 33}, {92, 80, 39}, {93, 66, 30}, {85, 71, 34}}}},
    {"olympus-ep3_4032x3024.jpg", {{{88, 70, 32}, {88, 78, 40}, {88, 66, 33}, {86, 73, 40}}}},
    {"synthetic-upscaled_6000x4000.jpg", {{{88, 71, 31}, {87, 78, 39}, {87, 66, 33}, {85, 73, 41}}}},
};

// The photo's web version at 600 pixels, as the search receives it.

int ChosenQuality(const TBitmap& picture, const char* format, double distance, int threads) {
    // Searched from 0 to 100, as without -q.
    const EncodeRequest request{FindBatchOutputFormat(format), 100, 100, {.threads = threads}};
    return PhotoOptionsFinishing().Finish({.maxDistance = distance}, picture, {}, request).quality;
}

TEST(TargetQualityCorpus, ChoosesTheQualitiesItChoseOneComparisonAtATime) {
    const auto large = test::CorpusDir("large");
    if (!large || !std::filesystem::exists(*large / kChosen[0].photo)) {
        GTEST_SKIP() << "photo corpus absent";
    }
    for (const Chosen& chosen : kChosen) {
        const TBitmap picture = test::WebPicture((*large / chosen.photo).string(), 600);
        for (std::size_t f = 0; f < kFormats.size(); ++f) {
            for (std::size_t d = 0; d < kDistances.size(); ++d) {
                // Eight comparers at once, and one (as a photo among others has).
                for (const int threads : {8, 1}) {
                    if (threads == 1 && d != 1) {
                        continue;
                    }
                    EXPECT_EQ(ChosenQuality(picture, kFormats[f], kDistances[d], threads),
                              chosen.qualities[f][d])
                        << chosen.photo << " " << kFormats[f] << " --target-quality " << kDistances[d]
                        << " on " << threads << " threads";
                }
            }
        }
    }
}

} // namespace
} // namespace varnelio
