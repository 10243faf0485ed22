#pragma once
// The arithmetic the resampler is specified in. Every intermediate is an 80-bit extended value
// (long double on x86-64, 64-bit significand, round to nearest even); single() is the rounding
// to float that happens each time a value is stored. This folder is built with -ffp-contract=off
// and without fast-math (see cmake/Determinism.cmake) so the compiler keeps exactly these steps.

#include <cmath>
#include <limits>

namespace varnelio {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64, "the resampler needs 80-bit extended precision");

inline float single(Extended value) {
    return static_cast<float>(value);
}

// Round half to even in the default rounding mode.
inline Extended RoundEven(Extended value) {
    return std::nearbyint(value);
}

} // namespace varnelio
