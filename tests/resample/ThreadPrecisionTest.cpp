// Windows starts its threads with the x87 at 53-bit precision; the resampler's extended arithmetic
// needs 64. Every thread it resamples on sets the precision itself, so that a thread started that
// way (and the workers it starts, which inherit it where the system copies the modes) gives the
// bytes any other thread gives.
#include "resample/ExtendedMath.h"
#include "resample/Kernels.h"
#include "resample/Resample.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <thread>

namespace varnelio {
namespace {

#if defined(__i386__) || defined(__x86_64__)
// The control word Windows gives a new thread: 53-bit precision, round to nearest.
void UseDoublePrecision() {
    const unsigned short windowsDefault = 0x027F;
    __asm__ __volatile__("fldcw %0" : : "m"(windowsDefault));
}
#else
void UseDoublePrecision() {}
#endif

TBitmap Resampled(const TBitmap& photo, int threads) {
    TBitmap source = photo;
    TBitmap out;
    out.SetSize(213, 157);
    ResampleBitmap(source, out, MitchellKernel, 2.0f, {.threads = threads});
    return out;
}

TEST(ThreadPrecision, AThreadStartedAt53BitsResamplesAsAnyOther) {
    const TBitmap photo = test::NoiseBitmap(1201, 877, 11);
    const TBitmap expected = Resampled(photo, 1);
    for (const int threads : {1, 4}) {
        TBitmap got;
        bool exact = false;
        std::thread([&] {
            UseDoublePrecision();
            try {
                got = Resampled(photo, threads);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            exact = ExactArithmeticInForce();
        }).join();
        EXPECT_TRUE(exact) << threads << " threads";
        EXPECT_TRUE(test::SamePixels(got, expected)) << threads << " threads";
    }
}

} // namespace
} // namespace varnelio
