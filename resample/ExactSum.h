#pragma once
// One step of a filter sum, and why the faster ways of doing it give the same bytes.
//
// The step is ExactStep: sum = single(byte * weight + sum), the product and the addition in 80-bit
// extended, the result stored as a single. It is written here once; the reference resampler and
// every fast route's fallback call it.
//
// What the proofs assume, and where it is checked:
//   - every operation rounds to nearest, ties to even, in single, double and extended alike, and
//     extended keeps its whole 64-bit significand: the types below (static_assert), the modes at
//     run time (ExactArithmeticInForce, ExtendedMath.h: BuildTapLists refuses to plan without them,
//     since another library may change the rounding mode or cut the x87 precision);
//   - double sums are rounded to double, not held in extended (FLT_EVAL_METHOD 0, below);
//   - weights are finite: a list with a NaN or infinite weight takes the extended route, the
//     reference's own steps (RouteFor, AxisPlan.h).
//
// The product byte * weight has at most 8 + 24 significant bits, so it is exact in double as in
// extended.
//
// Single-precision fused multiply-add (the vector passes' usual route). It rounds the exact value x
// of byte * weight + sum once, to single. When x has at most 64 significant bits the extended step
// is exact too, and both give the single nearest x. RouteFor sends a list this way only when that
// holds for every step of every sum it can make. Every weight is a multiple of its ulp, so with
// 2^L the smallest ulp among the list's weights, every product is a multiple of 2^L, and so is
// every partial sum (a single rounding a multiple of 2^L either is exact or has an ulp of at least
// 2^L). Each is below 2^T in magnitude, T bounding 255 times the sum of the weights' magnitudes
// grown by one rounding per step. So x has at most T - L significant bits, and the list qualifies
// when T - L <= 64. There is no bit to spare: at 65 bits the extended step may round x onto a tie
// between two singles, which then goes to the even one, while the fused step, rounding x itself,
// goes to the other (the tests hold such a list).
//
// Double, with a midpoint check (every other list). The double result rounds x once, to 53 bits;
// the extended one rounds it to 64 bits; both then round to single. Rounding is monotonic and
// every midpoint m between two singles is a double, so unless the double result is itself such a
// midpoint it lies on the same side of every midpoint as x, and rounds to the single nearest x.
// The extended result does too, unless it is a midpoint; but an extended midpoint m is within half
// an extended ulp of x, so the double result is m as well. Hence: when the double result is not a
// midpoint, both give the same single. When it is one (rare), the step is redone in extended. The
// midpoint test reads the low 29 bits of the double, which is valid while the sum is a normal
// single: the double route takes only weights of at least 2^-100, so every nonzero partial sum is
// at least 2^-123 in magnitude. Lists with smaller weights are summed in extended throughout.

#include "resample/ExtendedMath.h"
#include "resample/TapLists.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

namespace varnelio {

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "single is IEEE binary32");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double is IEEE binary64");
static_assert(std::numeric_limits<float>::round_style == std::round_to_nearest &&
                  std::numeric_limits<double>::round_style == std::round_to_nearest &&
                  std::numeric_limits<Extended>::round_style == std::round_to_nearest,
              "the arithmetic rounds to nearest");
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double (SSE2, not the x87 stack)");

// The reference step, in extended.
inline float ExactStep(float sum, std::uint8_t byte, float weight) {
    return single(byte * static_cast<Extended>(weight) + sum);
}

// A sum as a byte: clamped to 0..255, rounded half to even. NaN (only from weights that are not
// finite) gives 0.
inline std::uint8_t SumToByte(float sum) {
    if (sum > 255) {
        return 255;
    }
    if (!(sum >= 0)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

// A whole list's sum by the reference steps, over the bytes byteAt(source index) gives.
template <typename ByteAt> std::uint8_t ExactSumByte(const TTapList& list, ByteAt byteAt) {
    float sum = 0;
    for (std::int32_t t = 0; t < list.Count; ++t) {
        const TTap& tap = list.Taps[static_cast<std::size_t>(t)];
        sum = ExactStep(sum, byteAt(tap.SourceIndex), tap.Weight);
    }
    return SumToByte(sum);
}

inline bool IsSingleMidpoint(double value) {
    return (std::bit_cast<std::uint64_t>(value) & 0x1FFFFFFFu) == 0x10000000u;
}

// The exact step on the double route: in double, and again in extended when the double result is
// a midpoint between two singles.
inline float AddProduct(float sum, std::uint8_t byte, float weight) {
    const double d = byte * static_cast<double>(weight) + static_cast<double>(sum);
    if (IsSingleMidpoint(d)) {
        return ExactStep(sum, byte, weight);
    }
    return static_cast<float>(d);
}

} // namespace varnelio
