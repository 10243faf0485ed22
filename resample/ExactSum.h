#pragma once
// One step of a filter sum, sum = single(byte * weight + sum), done faster than in 80-bit
// extended, and why the faster ways are exact.
//
// The product byte * weight has at most 8 + 24 bits, so it is exact in double as in extended.
//
// Single-precision fused multiply-add (the vector passes' usual route). It rounds the exact value x
// of byte * weight + sum once, to single. When x has at most 64 significant bits the extended step
// is exact too, and both give the single nearest x. AxisPlan (RouteFor) sends a list this way only
// when that holds for every step of every sum it can make: each product and each partial sum is a
// multiple of 2^L, L being the lowest bit any of the list's weights has, and below 2^T in
// magnitude, T bounding 255 times the sum of the weights' magnitudes grown by one rounding per
// step; so x has at most T - L bits, and the list qualifies when T - L <= 64.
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

#include "ExtendedMath.h"

#include <bit>
#include <cstdint>

namespace varnelio {

inline bool IsSingleMidpoint(double value) {
    return (std::bit_cast<std::uint64_t>(value) & 0x1FFFFFFFu) == 0x10000000u;
}

// The exact step, the fast way when it can.
inline float AddProduct(float sum, std::uint8_t byte, double weight) {
    const double d = byte * weight + static_cast<double>(sum);
    if (IsSingleMidpoint(d)) {
        return single(byte * static_cast<Extended>(weight) + sum);
    }
    return static_cast<float>(d);
}

inline std::uint8_t SumToByte(float sum) {
    if (sum > 255) {
        return 255;
    }
    if (sum < 0) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

} // namespace varnelio
