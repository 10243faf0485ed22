#pragma once
// The fast horizontal pass: source rows filtered to the destination width, byte for byte as the
// reference resampler does it (see ExactSum.h and AxisPlan.h for why each route is exact).
// Sixteen rows go through at once, one vector lane per row, so that every lane shares the same
// weights: a chunk of source pixels is widened to floats once (a small window that stays in the
// first-level cache), the destination pixels that read it are summed, four at a time, and the
// bytes are turned back into rows at the end.
//
//   HorizontalPass pass(plan, sourceWidth);
//   pass.Run(rows, out, count);   // any number of rows; out rows hold plan.Size() pixels
//
// One object per thread: it keeps its window and staging buffers.

#include "resample/AxisPlan.h"
#include "resample/HorizontalBatch.h"
#include "resample/SimdLevel.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace varnelio {

class HorizontalPass {
public:
    HorizontalPass(const AxisPlan& plan, int sourceWidth, SimdLevel level = DefaultSimdLevel());

    void Run(const std::uint8_t* const* rows, std::uint8_t* const* out, int count);

private:
    const AxisPlan& plan_;
    int sourceWidth_;
    SimdLevel level_;
    std::vector<AxisPlan::Chunk> chunks_;
    int windowPixels_ = 0;
    AlignedBuffer<float> window_;
    AlignedBuffer<std::uint8_t> staging_;
};

// One destination pixel of one row on its list's own route, without vectors.
void ScalarPixel(const AxisPlan& plan, int i, const std::uint8_t* row, std::uint8_t* out);

} // namespace varnelio
