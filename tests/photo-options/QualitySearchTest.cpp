/*
 * Checks the quality search against a table made by brute force. One noise picture is encoded and
 * measured at each quality from 0 to 100, and the tests compare what SearchQuality returns with
 * the entry for the same quality. The search uses the same encoder, picture and metric as the
 * table, so bytes and distances can be compared for exact equality.
 */
#include "photo-options/QualitySearch.h"
#include "metric/PerceptualDistance.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegEncoder.h"
#include "platform/core/Exceptions.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

TEST(PerceptualDistance, NoneForThePictureItselfAndMoreForACoarserEncoding) {
    const TBitmap picture = test::GradientBitmap(96, 64);
    const PerceptualDistance distance(picture);
    EXPECT_EQ(distance.To(picture), 0.0);
    const double fine = distance.To(DecodeJpeg(EncodeJpeg(picture, 90)));
    const double coarse = distance.To(DecodeJpeg(EncodeJpeg(picture, 10)));
    EXPECT_GT(fine, 0.0);
    EXPECT_GT(coarse, fine);
    // A fresh object must give the same number as one already used, so earlier measurements may
    // not influence later ones.
    EXPECT_EQ(PerceptualDistance(picture).To(DecodeJpeg(EncodeJpeg(picture, 10))), coarse);
    // 64 x 96 has as many pixels as 96 x 64, so comparing areas alone would let it through.
    EXPECT_THROW(distance.To(test::GradientBitmap(64, 96)), Exception);
}

// Every quality's JPEG of one picture and its real distance, to check the search against.
class QualitySearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Starts at 0, although the search starts at 1, so that a quality is also its index in
        // both vectors.
        for (int q = 0; q <= 100; ++q) {
            encodings_.push_back(EncodeJpeg(picture_, q));
            distances_.push_back(distance_.To(DecodeJpeg(encodings_.back())));
        }
    }

    FoundQuality Search(QualityTargets targets, int maxQuality) {
        comparisons_ = 0;
        return SearchQuality(
            targets, 1, maxQuality, [&](int q) { return EncodeJpeg(picture_, q); },
            [&](const std::vector<std::uint8_t>& bytes) {
                ++comparisons_;
                return distance_.To(DecodeJpeg(bytes));
            });
    }

    static inline const TBitmap picture_ = test::NoiseBitmap(80, 56, 3);
    // Must stay declared after picture_, which it is built from: these statics are initialised in
    // order of definition.
    static inline const PerceptualDistance distance_{picture_};
    static inline std::vector<std::vector<std::uint8_t>> encodings_;
    static inline std::vector<double> distances_;
    int comparisons_ = 0;
};

TEST_F(QualitySearchTest, FindsAQualityWithinTheDistanceWhoseNextLowerIsNot) {
    for (const double target : {0.5, 0.8, 1.0, 1.5, 2.0, 3.0, 5.0, 8.0}) {
        const FoundQuality found = Search({.maxDistance = target}, 100);
        const auto q = static_cast<std::size_t>(found.quality);
        EXPECT_EQ(found.bytes, encodings_[q]) << target;
        EXPECT_EQ(found.distance, distances_[q]) << target;
        // A distance above the target is accepted at quality 100 alone, where nothing higher is
        // left to try.
        if (found.distance > target) {
            EXPECT_EQ(found.quality, 100) << target << ": when none is close enough, the highest";
            continue;
        }
        EXPECT_TRUE(q == 1 || distances_[q - 1] > target) << target << " at " << q;
        // A noise picture's curve is rough; a photo's takes three to six.
        EXPECT_LE(comparisons_, 12) << target;
    }
}

TEST_F(QualitySearchTest, TheStricterOfBudgetAndDistanceWins) {
    for (const int budgetAt : {20, 50, 80}) {
        const std::uint64_t budget = encodings_[static_cast<std::size_t>(budgetAt)].size();
        for (const double target : {1.0, 2.0, 4.0}) {
            const FoundQuality found = Search({.maxBytes = budget, .maxDistance = target}, 100);
            const FoundQuality byDistance = Search({.maxDistance = target}, 100);
            const FittedJpeg bySize =
                EncodeWithinBudget(budget, 1, 100, [&](int q) { return EncodeJpeg(picture_, q); });
            EXPECT_LE(found.bytes.size(), budget);
            // If the distance asks for 60 and the budget allows 50, the answer is 50, even though
            // the distance target is then missed.
            EXPECT_EQ(found.quality, std::min(byDistance.quality, bySize.quality))
                << budgetAt << " " << target;
        }
    }
    EXPECT_THROW(Search({.maxBytes = 100, .maxDistance = 1.0}, 100), ESizeBudget);
}

TEST_F(QualitySearchTest, TheQualityAskedIsTheHighestChosen) {
    const FoundQuality found = Search({.maxDistance = 0.1}, 40);
    EXPECT_EQ(found.quality, 40);
    EXPECT_EQ(found.distance, distances_[40]);
}

} // namespace
} // namespace varnelio
