/*
 * Pins down the resampling kernels as plain functions of distance: exact float results at chosen
 * points, the sign of their zeros, and zero from the radius outwards. The kernel table is checked
 * against parallel lists of names, functions and radii, and lookup by name must lead back into
 * that same table.
 */
#include "resample/Kernels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnelio {
namespace {

struct KernelValue {
    TKernelFunc kernel;
    const char* name;
    float argument;
    float expected;
};

TEST(Kernels, GiveTheirSinglePrecisionValuesAtKnownDistances) {
    // Hermite at 0.25 is 2 * 0.015625 - 3 * 0.0625 + 1 = 0.84375. The two Box rows differ because
    // its interval takes in the upper end but not the lower.
    const KernelValue cases[] = {
        {MitchellKernel, "Mitchell", 0.0f, 0.8888889f},
        {MitchellKernel, "Mitchell", 0.5f, 0.5347222f},
        {MitchellKernel, "Mitchell", 1.0f, 0.055555556f},
        {MitchellKernel, "Mitchell", 1.5f, -0.03472222f},
        {MitchellKernel, "Mitchell", 2.0f, 0.0f},
        {MitchellKernel, "Mitchell", -0.5f, 0.5347222f},
        {BSplineKernel, "B-Spline", 0.0f, 0.6666667f},
        {BSplineKernel, "B-Spline", 1.0f, 0.16666667f},
        {BellKernel, "Bell", 1.0f, 0.125f},
        {BellKernel, "Bell", 1.5f, 0.0f},
        {HermiteKernel, "Hermite", 0.25f, 0.84375f},
        {BoxKernel, "Box", -0.5f, 0.0f},
        {BoxKernel, "Box", 0.5f, 1.0f},
        {SincPi, "SincPi", 0.0f, 1.0f},
        {TriangleKernel, "Triangle", 0.25f, 0.75f},
        {TriangleKernel, "Triangle", 1.0f, 0.0f},
    };
    for (const KernelValue& c : cases) {
        const float have = c.kernel(c.argument);
        EXPECT_EQ(have, c.expected) << c.name << "(" << c.argument << "): have " << have;
    }
}

// -0.0f compares equal to 0.0f, so only the sign bit tells them apart.
TEST(Kernels, ZeroIsPositiveZero) {
    EXPECT_FALSE(std::signbit(MitchellKernel(2.0f)));
    EXPECT_FALSE(std::signbit(BellKernel(-1.5f)));
    EXPECT_FALSE(std::signbit(Lanczos3Kernel(3.0f)));
}

TEST(Kernels, Lanczos3IsNotExactlyZeroAtIntegers) {
    // Single-precision pi is about 8.7e-8 too large, so its sine is near -8.7e-8; divided by pi
    // and multiplied by sinc(1/3) = 0.827 that gives -2.3e-8.
    const float at1 = Lanczos3Kernel(1.0f);
    EXPECT_NE(at1, 0.0f);
    EXPECT_NEAR(at1, -2.3e-8f, 0.2e-8f);
    EXPECT_EQ(Lanczos3Kernel(0.0f), 1.0f);
}

TEST(KernelTable, NamesKernelsAndRadiiInOrder) {
    const char* names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"};
    const TKernelFunc kernels[] = {BoxKernel,     TriangleKernel, HermiteKernel, BellKernel,
                                   BSplineKernel, Lanczos3Kernel, MitchellKernel};
    const float radii[] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
    // The lists are read by table index, so a new kernel needs an entry at the same place in all
    // three.
    for (std::size_t i = 0; i < KernelTable.size(); ++i) {
        EXPECT_STREQ(KernelTable[i].Name, names[i]);
        EXPECT_EQ(KernelTable[i].Kernel, kernels[i]);
        EXPECT_EQ(KernelTable[i].Radius, radii[i]);
        // Compares addresses: the lookup must return the table's own entry, not a copy.
        EXPECT_EQ(FindKernel(names[i]), &KernelTable[i]);
    }
    EXPECT_EQ(FindKernel("mitchell"), nullptr);
    EXPECT_EQ(FindKernel(""), nullptr);
}

TEST(Kernels, VanishAtAndBeyondTheirRadius) {
    for (const TKernelEntry& entry : KernelTable) {
        for (float x : {entry.Radius, entry.Radius + 0.25f, entry.Radius * 3}) {
            // This also passes over -0.5, which the table of known values covers.
            if (entry.Kernel == BoxKernel && x == 0.5f) {
                continue; // Box includes +0.5
            }
            EXPECT_EQ(entry.Kernel(x), 0.0f) << entry.Name << " at " << x;
            EXPECT_EQ(entry.Kernel(-x), 0.0f) << entry.Name << " at " << -x;
        }
    }
}

} // namespace
} // namespace varnelio
