#include "resample/AxisPlan.h"
#include "resample/ExactSum.h"
#include "resample/ExtendedMath.h"
#include "resample/HorizontalPass.h"
#include "resample/VerticalPass.h"
#include "tests/resample/Resamplers.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <fpu_control.h>
#endif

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
    const float infinity = std::numeric_limits<float>::infinity();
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
        // The bound of the single-precision route, at 64 and at 65 bits. The first two steps leave
        // 2^-56 (2^-57); the last adds 254.5 + 2^-17, a midpoint between two singles. At 64 bits the
        // extended sum is exact, just above the midpoint: byte 255, as the fused step gives. At 65 bits
        // extended rounds onto the midpoint, which goes to the even 254.5 (byte 254), while a fused
        // step would still give 255: a bound loosened by one bit would show here.
        {"sum of exactly 64 bits",
         {{0, std::ldexp(8388609.0f, -56)}, {1, -std::ldexp(1.0f, -33)}, {2, std::ldexp(130815.0f, -17)}},
         {1, 1, 255},
         255,
         SumRoute::Float},
        {"sum of 65 bits",
         {{0, std::ldexp(8388609.0f, -57)}, {1, -std::ldexp(1.0f, -34)}, {2, std::ldexp(130815.0f, -17)}},
         {1, 1, 255},
         254,
         SumRoute::Double},
        // Weights below 2^-100 leave nothing but extended steps.
        {"tiny weights",
         {{0, std::ldexp(1.0f, -110)}, {1, 0.75f}, {2, 0.25f}},
         {200, 101, 7},
         78,
         SumRoute::Extended},
        // Weights that are not finite are outside the proofs: extended steps, NaN sums giving 0.
        {"infinite weight", {{0, infinity}, {1, 0.5f}}, {1, 3, 0}, 255, SumRoute::Extended},
        {"infinite weight on a zero byte", {{0, 0.5f}, {1, -infinity}}, {8, 0, 0}, 0, SumRoute::Extended},
        {"NaN weight",
         {{0, std::numeric_limits<float>::quiet_NaN()}, {1, 0.5f}},
         {9, 9, 9},
         0,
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

class ExactSumAtEveryLevel : public test::AtEveryLevel {};

TEST_P(ExactSumAtEveryLevel, BothPassesGiveTheExactBytesOnEveryRoute) {
    const SimdLevel level = GetParam();
    for (const TrapCase& c : TrapCases()) {
        // Horizontal: several destination pixels per row, and a row count that is no multiple of
        // the lanes.
        const AxisPlan columns(std::vector<TTapList>(9, ListOf(c.taps)));
        EXPECT_EQ(columns.Route(0), c.route) << c.what;
        TBitmap source = test::SolidBitmap(3, 21, 0, 0, 0);
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 3; ++x) {
                std::memset(source.ScanLine(y) + 3 * x, c.bytes[x], 3);
            }
        }
        TBitmap out = test::SolidBitmap(9, 21, 0, 0, 0);
        std::vector<const std::uint8_t*> in;
        std::vector<std::uint8_t*> rows;
        for (int y = 0; y < 21; ++y) {
            in.push_back(source.ScanLine(y));
            rows.push_back(out.ScanLine(y));
        }
        HorizontalPass(columns, 3, level).Run(in.data(), rows.data(), 21);
        for (int y = 0; y < 21; ++y) {
            for (int k = 0; k < 27; ++k) {
                ASSERT_EQ(out.ScanLine(y)[k], c.expected)
                    << c.what << ", horizontal, row " << y << " value " << k;
            }
        }

        // Vertical: a width whose values fill whole vectors and leave a tail.
        const AxisPlan plan({ListOf(c.taps)});
        TBitmap intermediate = test::SolidBitmap(45, 3, 0, 0, 0);
        for (int y = 0; y < 3; ++y) {
            std::memset(intermediate.ScanLine(y), c.bytes[y], 135);
        }
        TBitmap column = test::SolidBitmap(45, 1, 0, 0, 0);
        std::uint8_t* row = column.ScanLine(0);
        const std::uint8_t* sources[3] = {intermediate.ScanLine(0), intermediate.ScanLine(1),
                                          intermediate.ScanLine(2)};
        RunVerticalPass(plan, sources, 45, &row, 0, 1, level);
        for (int k = 0; k < 135; ++k) {
            ASSERT_EQ(row[k], c.expected) << c.what << ", vertical, value " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ExactSumAtEveryLevel, ::testing::ValuesIn(test::kEveryLevel),
                         test::LevelParamName);

// The checks of the arithmetic's modes: they hold here, and each change of rounding or of the x87
// precision is seen, and stops the resampler before it plans anything.
TEST(ExactArithmetic, IsInForceAndAnyOtherRoundingOrPrecisionIsRefused) {
    EXPECT_TRUE(ExactArithmeticInForce());
    EXPECT_NO_THROW(BuildTapLists(4, 7, AxisScale(4, 7), MitchellKernel, 2.0f));
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        // Volatile, so that the checks happen before the mode is restored.
        volatile bool held = ExactArithmeticInForce();
        volatile bool planned = true;
        try {
            BuildTapLists(4, 7, AxisScale(4, 7), MitchellKernel, 2.0f);
        } catch (const std::runtime_error&) {
            planned = false;
        }
        std::fesetround(FE_TONEAREST);
        EXPECT_FALSE(held) << "rounding mode " << mode;
        EXPECT_FALSE(planned) << "rounding mode " << mode;
    }
#if defined(__x86_64__) && defined(__GLIBC__)
    for (const fpu_control_t precision : {_FPU_DOUBLE, _FPU_SINGLE}) {
        fpu_control_t saved = 0;
        _FPU_GETCW(saved);
        const fpu_control_t cut = static_cast<fpu_control_t>((saved & ~_FPU_EXTENDED) | precision);
        _FPU_SETCW(cut);
        volatile bool held = ExactArithmeticInForce();
        _FPU_SETCW(saved);
        EXPECT_FALSE(held) << "x87 precision control " << precision;
    }
#endif
    EXPECT_TRUE(ExactArithmeticInForce());
}

class FastResample : public test::AtEveryLevel {};

// Random pictures of many shapes, every kernel, enlarging and reducing, sides of 1, 2 and 3: the
// fast resampler gives the reference's bytes, on one thread and on two.
TEST_P(FastResample, MatchesTheReferenceByteForByte) {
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
                for (int threads : {1, 2}) {
                    TBitmap out;
                    out.SetSize(dw, dh);
                    TBitmap copy = source;
                    ResampleBitmap(copy, out, entry.Kernel, entry.Radius,
                                   ResampleOptions{threads, GetParam()});
                    for (int y = 0; y < dh; ++y) {
                        ASSERT_EQ(std::memcmp(out.ScanLine(y), reference.ScanLine(y),
                                              static_cast<std::size_t>(dw) * 3),
                                  0)
                            << threads << " threads, " << entry.Name << " " << sw << "x" << sh << " -> " << dw
                            << "x" << dh << " row " << y << "\n have     " << test::RowText(out, y)
                            << "\n expected " << test::RowText(reference, y);
                    }
                }
            }
        }
    }
}

// A smooth photo-like picture at the program's typical reduction.
TEST_P(FastResample, MatchesTheReferenceOnATypicalReduction) {
    const TBitmap source = test::GradientBitmap(1203, 811);
    TBitmap reference;
    reference.SetSize(600, 405);
    TBitmap input = source;
    ResampleBitmapReference(input, reference, MitchellKernel, 2.0f);
    for (int threads : {1, 2}) {
        TBitmap out;
        out.SetSize(600, 405);
        TBitmap copy = source;
        ResampleBitmap(copy, out, MitchellKernel, 2.0f, ResampleOptions{threads, GetParam()});
        for (int y = 0; y < 405; ++y) {
            ASSERT_EQ(std::memcmp(out.ScanLine(y), reference.ScanLine(y), 1800), 0)
                << threads << " threads, row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FastResample, ::testing::ValuesIn(test::kEveryLevel), test::LevelParamName);

} // namespace
} // namespace varnelio
