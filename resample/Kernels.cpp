/*
 * Maps a distance to a filter weight for seven kernels and finds them by name. Six of the kernels
 * take the absolute distance first, which makes them symmetric; beyond its radius a kernel returns
 * zero. Intermediates stored in single are part of the result: merging such steps can change a
 * weight's last bit.
 */
#include "resample/Kernels.h"

#include "resample/ExtendedMath.h"

namespace varnelio {

namespace {

// The L suffixes make these quotients extended; plain 2.0 / 3.0 would already be rounded to
// double.
constexpr Extended kTwoThirds = 2.0L / 3.0L;
constexpr Extended kOneSixth = 1.0L / 6.0L;
constexpr Extended kSixteenThirds = 16.0L / 3.0L;
constexpr Extended kMinusSevenThirds = -7.0L / 3.0L;
constexpr Extended kThirtyTwoThirds = 32.0L / 3.0L;
// The extended value nearest to pi.
constexpr Extended kPi = 3.14159265358979323846264338327950288L;

} // namespace

// Half-open, so of two samples at -0.5 and 0.5 only the second counts.
float BoxKernel(float x) {
    return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float TriangleKernel(float x) {
    const Extended a = std::fabs(static_cast<Extended>(x));
    if (a < 1) {
        return single(1 - a);
    }
    return 0.0f;
}

float HermiteKernel(float x) {
    const Extended a = std::fabs(static_cast<Extended>(x));
    if (a < 1) {
        return single((a * a) * (2 * a - 3) + 1);
    }
    return 0.0f;
}

float BellKernel(float x) {
    const Extended a = std::fabs(static_cast<Extended>(x));
    if (a < 0.5L) {
        return single(0.75L - a * a);
    }
    if (a < 1.5L) {
        // Negative here, but only its square is used. At 1 it is -0.5, giving 0.125.
        const Extended t = single(a - 1.5L);
        return single((t * t) * 0.5L);
    }
    return 0.0f;
}

// The two pieces meet at 1, where both give 1/6.
float BSplineKernel(float x) {
    const Extended a = std::fabs(static_cast<Extended>(x));
    if (a < 1) {
        const Extended t = single(a * a);
        return single((0.5L * t) * a - t + kTwoThirds);
    }
    if (a < 2) {
        const Extended t = single(2 - a);
        return single(((t * t) * kOneSixth) * t);
    }
    return 0.0f;
}

// Zero is handled apart to avoid 0 / 0. The angle is rounded to single before the sine, so
// SincPi(1) is about -2.8e-8, not 0.
float SincPi(float x) {
    if (x == 0.0f) {
        return 1.0f;
    }
    const Extended t = single(kPi * static_cast<Extended>(x));
    return single(std::sin(t) / t);
}

float Lanczos3Kernel(float x) {
    const Extended a = std::fabs(static_cast<Extended>(x));
    if (a < 3) {
        const Extended p = SincPi(static_cast<float>(a));
        const Extended q = SincPi(single(a / 3));
        return single(q * p);
    }
    return 0.0f;
}

float MitchellKernel(float x) {
    const Extended a = std::fabs(static_cast<Extended>(x));
    const Extended t = single(a * a);
    if (a < 1) {
        const Extended n = single((a * t) * 7 + (-12) * t + kSixteenThirds);
        return single(n / 6);
    }
    if (a < 2) {
        const Extended n = single((a * t) * kMinusSevenThirds + 12 * t + (-20) * a + kThirtyTwoThirds);
        return single(n / 6);
    }
    return 0.0f;
}

// Each radius must match the cutoff in its function, and KernelNames repeats the names by hand.
const std::array<TKernelEntry, 7> KernelTable = {{
    {"Box", BoxKernel, 0.5f},
    {"Triangle", TriangleKernel, 1.0f},
    {"Hermite", HermiteKernel, 1.0f},
    {"Bell", BellKernel, 1.5f},
    {"B-Spline", BSplineKernel, 2.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f},
    {"Mitchell", MitchellKernel, 2.0f},
}};

// Case matters: "mitchell" gives null.
const TKernelEntry* FindKernel(std::string_view name) {
    for (const TKernelEntry& entry : KernelTable) {
        if (name == entry.Name) {
            return &entry;
        }
    }
    return nullptr;
}

// Dereferences the lookup directly, so the table must keep an entry named "Mitchell".
const TKernelEntry& DefaultKernel() {
    static const TKernelEntry& mitchell = *FindKernel("Mitchell");
    return mitchell;
}

const char* KernelNames() {
    return "Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell";
}

} // namespace varnelio
