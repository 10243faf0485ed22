#pragma once
// The resampler the program runs: the same bytes as ResampleBitmapReference (ResampleReference.h),
// computed with vector instructions and, for large pictures, on several threads.
//
//   TBitmap out;
//   out.SetSize(600, 450);
//   ResampleBitmap(photo, out, MitchellKernel, 2.0f);   // photo becomes pf24bit, out too
//
// A source side below 1 throws Exception("Source bitmap too small") before anything changes. A
// destination side of 0 leaves nothing to write; a side of 1 (from a source side of 2 or more) is
// the mean of the source along that axis (see TapLists.h).

#include "platform/core/TBitmap.h"
#include "resample/Kernels.h"
#include "resample/SimdLevel.h"

namespace varnelio {

struct ResampleOptions {
    int threads = 0; // 0: one per processor core
    SimdLevel simd = DefaultSimdLevel();
};

void ResampleBitmap(TBitmap& source, TBitmap& destination, TKernelFunc kernel, float radius,
                    const ResampleOptions& options = {});

} // namespace varnelio
