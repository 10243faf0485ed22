/*
 * Checks whole-bitmap resampling against small pictures with known results, many with identical
 * rows so that one expected row covers the picture. The parameterised tests repeat for every
 * resampler and reach it through NamedResampler::Run, by way of the Resampled helper or directly
 * when a test must see what happens to its own source or destination. The FilterPixel test stands
 * apart and applies tap lists to a single scan line.
 */
#include "platform/core/Exceptions.h"
#include "resample/Resample.h"
#include "resample/ResampleReference.h"
#include "tests/resample/Resamplers.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace varnelio {
namespace {

using test::NoiseBitmap;
using test::RowText;
using test::SolidBitmap;

// A bitmap whose every row holds the given grey values, one per pixel.
TBitmap GreyRows(const std::vector<std::uint8_t>& values, int height) {
    TBitmap bitmap = SolidBitmap(static_cast<int>(values.size()), height, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < values.size(); ++x) {
            std::memset(bitmap.ScanLine(y) + 3 * x, values[x], 3);
        }
    }
    return bitmap;
}

// Every resampler gives these hand-computed bytes: the reference and each fast variant.
class ResampleBitmapTest : public ::testing::TestWithParam<test::NamedResampler> {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so instructions the processor lacks
    // are not reached.
    void SetUp() override {
        if (const std::string lacked = test::LackedLevel(GetParam().level); !lacked.empty()) {
            GTEST_SKIP() << lacked;
        }
    }

    // The source is taken by value because Run may convert the bitmap it is given; the caller's
    // picture stays as it was.
    TBitmap Resampled(TBitmap source, int width, int height, TKernelFunc kernel = MitchellKernel,
                      float radius = 2.0f) {
        TBitmap destination;
        destination.SetSize(width, height);
        GetParam().Run(source, destination, kernel, radius);
        return destination;
    }
};

void ExpectEveryRow(const TBitmap& bitmap, const std::vector<std::uint8_t>& values) {
    const TBitmap expected = GreyRows(values, 1);
    for (int y = 0; y < bitmap.Height(); ++y) {
        EXPECT_EQ(RowText(bitmap, y), RowText(expected, 0)) << "row " << y;
    }
}

TEST_P(ResampleBitmapTest, SameSizeMitchellBlursAnImpulseIntoItsNeighbours) {
    // A direct neighbour weighs 0.0556, so the impulse gives it 255 * 0.0556 = 14.17 and keeps
    // 226.67. The left pixel gets that share twice, 28.33: the two edges are not treated alike.
    ExpectEveryRow(Resampled(GreyRows({0, 255, 0}, 3), 3, 3), {28, 227, 14});
}

TEST_P(ResampleBitmapTest, EnlargingThreeToFiveRoundsTheHalfToEven) {
    // Output pixel 1 lies at source position 0.5. The impulse counts there with 0.5347 and,
    // repeated beyond the left edge, with -0.0347: 253 * 0.5 = 126.5, which goes to the even 126.
    // Pixel 3 has no such repeat and gets 135.28.
    ExpectEveryRow(Resampled(GreyRows({0, 253, 0}, 4), 5, 4), {28, 126, 225, 135, 14});
}

TEST_P(ResampleBitmapTest, WhiteStaysWhiteWhenSumsExceed255) {
    // A sum that rounds to 256 has to be clamped; wrapped into a byte it would turn white into 0.
    ExpectEveryRow(Resampled(SolidBitmap(7, 7, 255, 255, 255), 4, 4), {255, 255, 255, 255});
}

TEST(FilterPixel, ClampsNegativeSumsAndRoundsTheRest) {
    const TBitmap line = GreyRows({0, 0, 0, 255, 0, 0, 0}, 1);
    const auto lists = BuildTapLists(4, 7, AxisScale(4, 7), MitchellKernel, 2.0f);
    std::uint8_t out[4][3];
    for (int i = 0; i < 4; ++i) {
        FilterPixel(line.ScanLine(0), 3, lists[i], out[i]);
    }
    // Outputs sit at source positions 0, 2, 4 and 6, the impulse at 3. Distance 1 halves to 0.5,
    // giving 255 * 0.5347 / 2 = 68.18; distance 3 becomes 1.5, where Mitchell is negative, so the
    // sum is clamped to 0.
    const std::uint8_t expected[4] = {0, 68, 68, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i][0], expected[i]) << "pixel " << i;
        EXPECT_EQ(out[i][1], expected[i]) << "pixel " << i;
        EXPECT_EQ(out[i][2], expected[i]) << "pixel " << i;
    }
}

TEST_P(ResampleBitmapTest, OneTapKernelsCopyAtTheSameSize) {
    const TBitmap source = NoiseBitmap(13, 9, 7);
    for (TKernelFunc kernel : {BoxKernel, TriangleKernel, HermiteKernel}) {
        // All three kernels are 0 at distance 1 and 1 at distance 0, so radius 1 suits Box too and
        // just the centre tap counts.
        const TBitmap copy = Resampled(source, 13, 9, kernel, 1.0f);
        for (int y = 0; y < 9; ++y) {
            ASSERT_EQ(std::memcmp(copy.ScanLine(y), source.ScanLine(y), 13 * 3), 0) << "row " << y;
        }
    }
}

TEST_P(ResampleBitmapTest, EmptySourceFailsAndLeavesTheDestinationAlone) {
    TBitmap source;
    source.SetSize(0, 5);
    TBitmap destination = SolidBitmap(2, 2, 1, 2, 3);
    destination.SetPixelFormat(TPixelFormat::pf24bit);
    try {
        GetParam().Run(source, destination, MitchellKernel, 2.0f);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Source bitmap too small");
    }
    // The size and pixels must survive, so the source has to be checked before the destination is
    // touched.
    EXPECT_EQ(destination.Width(), 2);
    EXPECT_EQ(RowText(destination, 1), "(1,2,3) (1,2,3) ");
}

TEST_P(ResampleBitmapTest, ConvertsAPaletteSourceToTwentyFourBitsFirst) {
    TBitmap source;
    source.SetPixelFormat(TPixelFormat::pf8bit);
    source.SetSize(4, 4);
    source.Palette() = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    source.ScanLine(2)[1] = 1;
    TBitmap out;
    out.SetSize(4, 4);
    // Calls Run directly, since Resampled would convert a copy and hide the source's change of
    // format.
    GetParam().Run(source, out, BoxKernel, 0.5f);
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(out.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(RowText(out, 2), "(10,20,30) (40,50,60) (10,20,30) (10,20,30) ");
}

// Sides of 0, 1, 2 and 3 in both directions and every kernel: nothing crashes, a constant picture
// stays (nearly) constant.
TEST_P(ResampleBitmapTest, TinySidesWithEveryKernel) {
    const int sides[] = {1, 2, 3, 17};
    for (const TKernelEntry& entry : KernelTable) {
        // Sources start at 1 because an empty one throws; destinations may be empty, and then only
        // their size is checked.
        for (int sw : sides) {
            for (int sh : sides) {
                for (int dw : {0, 1, 2, 3, 20}) {
                    for (int dh : {0, 1, 2, 3}) {
                        const TBitmap out =
                            Resampled(SolidBitmap(sw, sh, 100, 150, 200), dw, dh, entry.Kernel, entry.Radius);
                        ASSERT_EQ(out.Width(), dw);
                        ASSERT_EQ(out.Height(), dh);
                        for (int y = 0; y < dh; ++y) {
                            for (int x = 0; x < dw; ++x) {
                                const std::uint8_t* p = out.ScanLine(y) + 3 * x;
                                // The allowance grows with the value because an error in the
                                // weight sum is proportional: 2.5% off is 2.5, 3.75 and 5 for the
                                // three channels.
                                ASSERT_NEAR(p[0], 100, 3)
                                    << entry.Name << " " << sw << "x" << sh << "->" << dw << "x" << dh;
                                ASSERT_NEAR(p[1], 150, 4) << entry.Name;
                                ASSERT_NEAR(p[2], 200, 5) << entry.Name;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_P(ResampleBitmapTest, OnePixelHighDestinationAveragesTheRows) {
    TBitmap source = SolidBitmap(4, 2, 0, 0, 0);
    std::memset(source.ScanLine(1), 200, 12);
    const TBitmap out = Resampled(source, 4, 1);
    for (int x = 0; x < 4; ++x) {
        // The rows hold 0 and 200, so equal weights give 100.
        EXPECT_NEAR(out.ScanLine(0)[3 * x], 100, 1);
    }
}

// GoogleTest needs unique names of letters, digits and underscores here, such as Avx2Threads2.
INSTANTIATE_TEST_SUITE_P(EveryResampler, ResampleBitmapTest, ::testing::ValuesIn(test::AllResamplers()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace varnelio
