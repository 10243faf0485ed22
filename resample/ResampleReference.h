#pragma once
// The separable two-pass resampler, written out step by step in extended precision: the reference
// that the fast resampler (Resample.h) is checked against, byte for byte. Every source row is
// filtered to the destination width into an intermediate bitmap, then every intermediate column
// to the destination height. Sums are singles
// updated as single(byte * weight + sum) in extended precision; each sum becomes a byte by
// clamping to 0..255 and rounding half to even. The result is exact to the bit.
//
//   TBitmap out;
//   out.SetSize(600, 450);
//   ResampleBitmapReference(photo, out, MitchellKernel, 2.0f);   // photo becomes pf24bit, out too
//
// A source side below 1 throws Exception("Source bitmap too small") before anything changes.
// A destination side of 0 leaves nothing to write; a side of 1 (from a source side of 2 or more)
// is the mean of the source along that axis (see TapLists.h).

#include "platform/core/TBitmap.h"
#include "resample/Kernels.h"
#include "resample/TapLists.h"

#include <cstddef>
#include <cstdint>

namespace varnelio {

void ResampleBitmapReference(TBitmap& source, TBitmap& destination, TKernelFunc kernel, float radius);

// Filters one pixel by the reference steps (ExactStep, ExactSum.h): the line's pixel n starts at
// line + n * step (three bytes blue, green, red).
void FilterPixel(const std::uint8_t* line, std::ptrdiff_t step, const TTapList& list, std::uint8_t* out);

} // namespace varnelio
