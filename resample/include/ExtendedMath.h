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

} // namespace varnelio
