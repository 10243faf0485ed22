/*
 * Pins down how one axis of a resize becomes tap lists. AxisScale turns a destination and a source
 * length into a scale, BuildTapLists turns that scale and a kernel into one list of source indices
 * and weights per destination pixel, and TapCapacity bounds how long a list can get. The first
 * tests compare small cases tap by tap, through ExpectTaps, with exact floats; the later ones
 * check properties that must hold over many sizes and kernels.
 */
#include "resample/TapLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnelio {
namespace {

std::string Describe(const TTapList& list) {
    std::string text;
    for (int t = 0; t < list.Count; ++t) {
        // std::to_string shows six decimals, so weights that differ further down print alike
        // although the exact comparison tells them apart.
        text += "(" + std::to_string(list.Taps[t].SourceIndex) + ", " + std::to_string(list.Taps[t].Weight) +
                ") ";
    }
    return text;
}

void ExpectTaps(const TTapList& list, const std::vector<TTap>& expected) {
    // Must come first and must be an ASSERT: it leaves this helper before the loop can read taps
    // beyond Count. The calling test itself goes on.
    ASSERT_EQ(list.Count, static_cast<int>(expected.size())) << "have " << Describe(list);
    for (std::size_t t = 0; t < expected.size(); ++t) {
        EXPECT_EQ(list.Taps[t].SourceIndex, expected[t].SourceIndex)
            << "tap " << t << " of " << Describe(list);
        // Exact equality on purpose, without a tolerance; the order of the taps counts as well.
        EXPECT_EQ(list.Taps[t].Weight, expected[t].Weight) << "tap " << t << " of " << Describe(list);
    }
}

// The scale is (destination - 1) / (source - 1), which lays the end pixels of both sides on each
// other: 5 from 3 gives 4 / 2 = 2. A one-pixel source would make the divisor zero, so the
// destination length is returned instead.
TEST(AxisScale, UsesEndToEndSpacingAndTheDestinationForOnePixelSources) {
    EXPECT_EQ(AxisScale(5, 3), 2.0f);
    EXPECT_EQ(AxisScale(4, 7), 0.5f);
    EXPECT_EQ(AxisScale(7, 1), 7.0f);
    EXPECT_EQ(AxisScale(600, 3000), 0.19973324f);
    EXPECT_EQ(AxisScale(50, 1000), 0.04904905f);
    EXPECT_EQ(AxisScale(1, 2), 0.0f);
}

TEST(TapLists, EnlargingThreeToFiveWithMitchell) {
    const auto lists = BuildTapLists(5, 3, AxisScale(5, 3), MitchellKernel, 2.0f);
    ASSERT_EQ(lists.size(), 5u);
    // Destination 1 lies at 1 / 2 = 0.5 in the source, so j = -1, 0, 1, 2 are 1.5, 0.5, 0.5 and
    // 1.5 away; j = -1 is reflected to index 1.
    ExpectTaps(lists[1], {{1, -0.03472222f}, {0, 0.5347222f}, {1, 0.5347222f}, {2, -0.03472222f}});
    // The two edges differ: here j = 3 reads the last pixel, index 2, once more, while on the left
    // j = -1 skips the edge pixel and reads index 1.
    ExpectTaps(lists[4], {{1, 0.055555556f}, {2, 0.8888889f}, {2, 0.055555556f}});
    // Destination 0 reads index 1 twice: from j = -1 (reflected) and from j = 1.
    ExpectTaps(lists[0], {{1, 0.055555556f}, {0, 0.8888889f}, {1, 0.055555556f}});
    EXPECT_EQ(TapCapacity(2.0f, 2.0f), 5);
}

TEST(TapLists, SameSizeWithMitchellIsNotACopy) {
    const auto lists = BuildTapLists(6, 6, AxisScale(6, 6), MitchellKernel, 2.0f);
    // At scale 1 Mitchell still gives the centre only 8/9 and each neighbour 1/18, so the picture
    // is slightly softened.
    ExpectTaps(lists[3], {{2, 0.055555556f}, {3, 0.8888889f}, {4, 0.055555556f}});
}

TEST(TapLists, ReducingSevenToFourWithMitchell) {
    const float s = AxisScale(4, 7);
    EXPECT_EQ(TapCapacity(s, 2.0f), 9);
    const auto lists = BuildTapLists(4, 7, s, MitchellKernel, 2.0f);
    // Below scale 1 the kernel is stretched and its weights are multiplied by the scale: the
    // centre is 0.8889 * 0.5 = 0.4444, and a source step of 1 counts as a kernel distance of 0.5.
    ExpectTaps(lists[0], {{3, -0.01736111f},
                          {2, 0.027777778f},
                          {1, 0.2673611f},
                          {0, 0.44444445f},
                          {1, 0.2673611f},
                          {2, 0.027777778f},
                          {3, -0.01736111f}});
}

TEST(TapLists, ThousandToFiftyFillsItsCapacityExactly) {
    const float s = AxisScale(50, 1000);
    EXPECT_EQ(s, 0.04904905f);
    EXPECT_EQ(static_cast<float>(2.0L / s), 40.77551f);
    // The kernel reaches 40.77551 source pixels to either side, and a span of 81.55 holds at most
    // 82 whole indices.
    EXPECT_EQ(TapCapacity(s, 2.0f), 82);
    const auto lists = BuildTapLists(50, 1000, s, MitchellKernel, 2.0f);
    int fullest = 0;
    for (const TTapList& list : lists) {
        fullest = std::max(fullest, list.Count);
    }
    EXPECT_EQ(fullest, 82);
}

TEST(TapLists, WeightsAreNotNormalised) {
    const auto lists = BuildTapLists(3, 8, AxisScale(3, 8), MitchellKernel, 2.0f);
    // Normalised lists would all sum to 1 and miss these values by far more than the tolerance.
    const double expected[] = {1.00032, 0.99968, 1.00032};
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0;
        for (int t = 0; t < lists[i].Count; ++t) {
            sum += lists[i].Taps[t].Weight;
        }
        EXPECT_NEAR(sum, expected[i], 0.000005) << "list " << i;
    }
}

// Every kernel, enlarging and reducing, sides 1 to 3 included: no tap outside the source, no list
// past its storage, no zero weight.
TEST(TapLists, StayInsideTheSourceForEverySizeAndKernel) {
    const int sizes[] = {1, 2, 3, 4, 5, 7, 8, 13, 50, 101, 1000};
    for (const TKernelEntry& entry : KernelTable) {
        for (int d : sizes) {
            for (int s : sizes) {
                const auto lists = BuildTapLists(d, s, AxisScale(d, s), entry.Kernel, entry.Radius);
                ASSERT_EQ(lists.size(), static_cast<std::size_t>(d));
                for (const TTapList& list : lists) {
                    // Checked before the loop below, which would otherwise read past the storage.
                    ASSERT_LE(list.Count, static_cast<int>(list.Taps.size()));
                    ASSERT_GT(list.Count, 0) << entry.Name << " " << s << "->" << d;
                    for (int t = 0; t < list.Count; ++t) {
                        ASSERT_GE(list.Taps[t].SourceIndex, 0) << entry.Name << " " << s << "->" << d;
                        ASSERT_LT(list.Taps[t].SourceIndex, s) << entry.Name << " " << s << "->" << d;
                        ASSERT_NE(list.Taps[t].Weight, 0.0f);
                    }
                }
            }
        }
    }
}

TEST(TapLists, NoListsForAnEmptyDestination) {
    EXPECT_TRUE(BuildTapLists(0, 5, AxisScale(0, 5), MitchellKernel, 2.0f).empty());
    EXPECT_TRUE(BuildTapLists(0, 1, AxisScale(0, 1), MitchellKernel, 2.0f).empty());
}

// The scale is 0 / 8 = 0, at which no kernel has a finite reach, so the result is a plain average
// that doesn't depend on the kernel.
TEST(TapLists, OnePixelDestinationIsTheMeanOfTheAxis) {
    for (const TKernelEntry& entry : KernelTable) {
        const auto lists = BuildTapLists(1, 9, AxisScale(1, 9), entry.Kernel, entry.Radius);
        ASSERT_EQ(lists.size(), 1u);
        ASSERT_EQ(lists[0].Count, 9) << entry.Name;
        for (int t = 0; t < 9; ++t) {
            EXPECT_EQ(lists[0].Taps[t].SourceIndex, t);
            EXPECT_EQ(lists[0].Taps[t].Weight, 1.0f / 9.0f);
        }
    }
}

} // namespace
} // namespace varnelio
