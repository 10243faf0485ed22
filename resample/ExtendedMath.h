#pragma once
// The arithmetic of the resampler and the size rule: every intermediate is an 80-bit extended
// value (long double on x86-64, 64-bit significand, rounded to nearest, ties to even) and single()
// is the rounding to float that happens each time a value is stored. Integers come from Round
// (std::nearbyint in the default rounding mode: halves go to the even neighbour) or Trunc (a
// cast). The folders using it are built with -ffp-contract=off and without fast-math (see
// cmake/Determinism.cmake) so that the compiler keeps exactly these steps.

#include <cmath>
#include <limits>

namespace varnelio {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64, "the resampler needs 80-bit extended precision");

inline float single(Extended value) {
    return static_cast<float>(value);
}

// Whether the modes in force are the ones this arithmetic needs: round to nearest, ties to even,
// both in the x87 unit (extended, and its stores to single) and in SSE (double, float, the vector
// passes), and the x87 precision control at 64 bits. A library may change either mode for its own
// thread; the values are read at run time so that the compiler cannot fold the sums.
inline bool ExactArithmeticInForce() {
    volatile Extended extendedOne = 1;
    volatile double doubleOne = 1;
    const Extended e = extendedOne;
    const double d = doubleOne;
    // 1 + 3/4 ulp rounds up, -(1 + 3/4 ulp) down, 1 + 1/2 ulp to the even 1; 1 + 2^-63 needs 64 bits.
    return e + 0x3p-65L == 1 + 0x1p-63L && -e - 0x3p-65L == -1 - 0x1p-63L && e + 0x1p-64L == 1 &&
           d + 0x3p-54 == 1 + 0x1p-52 && -d - 0x3p-54 == -1 - 0x1p-52 && d + 0x1p-53 == 1;
}

} // namespace varnelio
