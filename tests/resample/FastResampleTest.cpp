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

// Lists whose sums a careless fast path gets wrong, each on a line of three pixels whose bytes are
// the same in every channel; the exact sum's byte is `expected`.
struct TrapCase {
    const char* what;
    std::vector<TTap> taps;
    std::uint8_t bytes[3];
    std::uint8_t expected;
    SumRoute route;
};

std::vector<TrapCase> TrapCases() {
    return {
        // The double sum lands on a midpoint; the last tap (on a zero byte) is too small for the
        // single-precision route.
        {"double midpoint",
         {{0, 0.5f}, {1, kMidpointWeight}, {2, std::ldexp(1.0f, -90)}},
         {5, 65, 0},
         3,
         SumRoute::Double},
        // 2^-70, then 3 * w = 2.5 + 2^-23, a midpoint: extended rounds the sum onto it and then to
        // the even 2.5 (byte 2); a fused single-precision step would round up (byte 3).
        {"tie below extended precision",
         {{0, std::ldexp(1.0f, -70)}, {1, std::ldexp(6990507.0f, -23)}},
         {1, 3, 0},
         2,
         SumRoute::Double},
        // Weights below 2^-100 leave nothing but extended steps.
        {"tiny weights",
         {{0, std::ldexp(1.0f, -110)}, {1, 0.75f}, {2, 0.25f}},
         {200, 101, 7},
         78,
         SumRoute::Extended},
        {"ordinary", {{2, 0.25f}, {1, 0.5f}, {0, 0.25f}}, {10, 11, 13}, 11, SumRoute::Float},
    };
}

TTapList ListOf(const std::vector<TTap>& taps) {
    TTapList list;
    list.Taps = taps;
    list.Count = static_cast<std::int32_t>(taps.size());
    return list;
}

TEST(ExactSum, EveryHorizontalLevelGivesTheExactBytesOnEveryRoute) {
    for (const TrapCase& c : TrapCases()) {
        // Several destination pixels per row, and a row count that is no multiple of the lanes.
        const AxisPlan plan(std::vector<TTapList>(9, ListOf(c.taps)));
        ASSERT_EQ(plan.Route(0), c.route) << c.what;
        TBitmap source = test::SolidBitmap(3, 21, 0, 0, 0);
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 3; ++x) {
                std::memset(source.ScanLine(y) + 3 * x, c.bytes[x], 3);
            }
        }
        for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512}) {
            if (level > DetectSimdLevel()) {
                continue;
            }
            TBitmap out = test::SolidBitmap(9, 21, 0, 0, 0);
            std::vector<const std::uint8_t*> in;
            std::vector<std::uint8_t*> rows;
            for (int y = 0; y < 21; ++y) {
                in.push_back(source.ScanLine(y));
                rows.push_back(out.ScanLine(y));
            }
            HorizontalPass(plan, 3, level).Run(in.data(), rows.data(), 21);
            for (int y = 0; y < 21; ++y) {
                for (int k = 0; k < 27; ++k) {
                    ASSERT_EQ(out.ScanLine(y)[k], c.expected)
                        << c.what << ", level " << static_cast<int>(level) << " row " << y << " value " << k;
                }
            }
        }
    }
}

TEST(ExactSum, EveryVerticalLevelGivesTheExactBytesOnEveryRoute) {
    for (const TrapCase& c : TrapCases()) {
        const AxisPlan plan({ListOf(c.taps)});
        // A width whose values fill whole vectors and leave a tail.
        TBitmap intermediate = test::SolidBitmap(45, 3, 0, 0, 0);
        for (int y = 0; y < 3; ++y) {
            std::memset(intermediate.ScanLine(y), c.bytes[y], 135);
        }
        for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512}) {
            if (level > DetectSimdLevel()) {
                continue;
            }
            TBitmap out = test::SolidBitmap(45, 1, 0, 0, 0);
            std::uint8_t* row = out.ScanLine(0);
            const std::uint8_t* rows[3] = {intermediate.ScanLine(0), intermediate.ScanLine(1),
                                           intermediate.ScanLine(2)};
            RunVerticalPass(plan, rows, 45, &row, 0, 1, level);
            for (int k = 0; k < 135; ++k) {
                ASSERT_EQ(row[k], c.expected)
                    << c.what << ", level " << static_cast<int>(level) << " value " << k;
            }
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
