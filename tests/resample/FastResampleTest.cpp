#include "AxisPlan.h"
#include "ExactSum.h"
#include "HorizontalPass.h"
#include "Resamplers.h"
#include "SyntheticImages.h"
#include "VerticalPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace varnelio {
namespace {

// 5 * 0.5 = 2.5, then + 65 * w lands, in double, exactly on the midpoint between 2.5 and the next
// single (ties to even: 2.5, byte 2), while the exact sum lies just above it (byte 3).
const float kMidpointWeight = std::ldexp(16519105.0f, -53);

TEST(ExactSum, RedoesDoubleMidpointsInExtended) {
    const double naive = 65 * static_cast<double>(kMidpointWeight) + 2.5;
    ASSERT_TRUE(IsSingleMidpoint(naive));
    EXPECT_EQ(static_cast<float>(naive), 2.5f);
    const float exact = AddProduct(2.5f, 65, kMidpointWeight);
    EXPECT_EQ(exact, std::nextafter(2.5f, 3.0f));
    EXPECT_EQ(SumToByte(exact), 3);
    EXPECT_FALSE(IsSingleMidpoint(1.5));
    EXPECT_FALSE(IsSingleMidpoint(0.0));
}

TTapList MidpointList() {
    TTapList list;
    list.Taps = {{0, 0.5f}, {1, kMidpointWeight}};
    list.Count = 2;
    return list;
}

TEST(ExactSum, EveryHorizontalLevelTakesTheExactRouteOnAMidpoint) {
    const AxisPlan plan({MidpointList()});
    TBitmap source = test::SolidBitmap(2, 9, 5, 5, 5);
    for (int y = 0; y < 9; ++y) {
        std::memset(source.ScanLine(y) + 3, 65, 3);
    }
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (level > DetectSimdLevel()) {
            continue;
        }
        TBitmap out = test::SolidBitmap(1, 9, 0, 0, 0);
        std::vector<const std::uint8_t*> in;
        std::vector<std::uint8_t*> rows;
        for (int y = 0; y < 9; ++y) {
            in.push_back(source.ScanLine(y));
            rows.push_back(out.ScanLine(y));
        }
        HorizontalPass(plan, 2, level).Run(in.data(), rows.data(), 9);
        for (int y = 0; y < 9; ++y) {
            EXPECT_EQ(test::RowText(out, y), "(3,3,3) ")
                << "level " << static_cast<int>(level) << " row " << y;
        }
    }
}

TEST(ExactSum, EveryVerticalLevelTakesTheExactRouteOnAMidpoint) {
    const AxisPlan plan({MidpointList()});
    TBitmap intermediate = test::SolidBitmap(40, 2, 5, 5, 5);
    std::memset(intermediate.ScanLine(1), 65, 120);
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (level > DetectSimdLevel()) {
            continue;
        }
        TBitmap out = test::SolidBitmap(40, 1, 0, 0, 0);
        std::uint8_t* row = out.ScanLine(0);
        const std::uint8_t* rows[2] = {intermediate.ScanLine(0), intermediate.ScanLine(1)};
        RunVerticalPass(plan, rows, 40, &row, 0, 1, level);
        for (int k = 0; k < 120; ++k) {
            ASSERT_EQ(row[k], 3) << "level " << static_cast<int>(level) << " value " << k;
        }
    }
}

// Random pictures of many shapes, every kernel, enlarging and reducing, sides of 1, 2 and 3: the
// fast resampler gives the reference's bytes.
TEST(FastResample, MatchesTheReferenceByteForByte) {
    const std::vector<std::pair<int, int>> sources = {{1, 1},   {2, 3},   {3, 2},    {1, 40},   {37, 1},
                                                      {17, 23}, {64, 48}, {129, 33}, {250, 170}};
    const std::vector<std::pair<int, int>> destinations = {{1, 1},   {2, 2},   {3, 5},     {1, 9},  {16, 3},
                                                           {33, 17}, {60, 45}, {300, 200}, {5, 120}};
    std::mt19937 random(42);
    for (const TKernelEntry& entry : KernelTable) {
        for (const auto& [sw, sh] : sources) {
            const TBitmap source = test::NoiseBitmap(sw, sh, static_cast<std::uint32_t>(random()));
            for (const auto& [dw, dh] : destinations) {
                TBitmap reference;
                reference.SetSize(dw, dh);
                TBitmap input = source;
                ResampleBitmapReference(input, reference, entry.Kernel, entry.Radius);
                for (const test::NamedResampler& fast : test::FastResamplers()) {
                    TBitmap out;
                    out.SetSize(dw, dh);
                    TBitmap copy = source;
                    fast.run(copy, out, entry.Kernel, entry.Radius);
                    for (int y = 0; y < dh; ++y) {
                        ASSERT_EQ(std::memcmp(out.ScanLine(y), reference.ScanLine(y),
                                              static_cast<std::size_t>(dw) * 3),
                                  0)
                            << fast.name << " " << entry.Name << " " << sw << "x" << sh << " -> " << dw << "x"
                            << dh << " row " << y << "\n have     " << test::RowText(out, y) << "\n expected "
                            << test::RowText(reference, y);
                    }
                }
            }
        }
    }
}

// A smooth photo-like picture at the program's typical reduction.
TEST(FastResample, MatchesTheReferenceOnATypicalReduction) {
    const TBitmap source = test::GradientBitmap(1203, 811);
    TBitmap reference;
    reference.SetSize(600, 405);
    TBitmap input = source;
    ResampleBitmapReference(input, reference, MitchellKernel, 2.0f);
    for (const test::NamedResampler& fast : test::FastResamplers()) {
        TBitmap out;
        out.SetSize(600, 405);
        TBitmap copy = source;
        fast.run(copy, out, MitchellKernel, 2.0f);
        for (int y = 0; y < 405; ++y) {
            ASSERT_EQ(std::memcmp(out.ScanLine(y), reference.ScanLine(y), 1800), 0)
                << fast.name << " row " << y;
        }
    }
}

} // namespace
} // namespace varnelio
