#pragma once
// The fast vertical pass: intermediate columns filtered to the destination height, byte for byte
// as the reference resampler does it (see ExactSum.h). Every value of one destination row uses
// the same tap list, so a row is filtered as one long vector.
//
//   RunVerticalPass(plan, rows, width, out, 0, height);
//
// rows[j] is intermediate row j: the rows need not be one block, so a caller may keep only the
// few rows still needed in a ring.

#include "resample/AxisPlan.h"
#include "resample/SimdLevel.h"

#include <cstddef>
#include <cstdint>

namespace varnelio {

// Writes destination rows [firstRow, lastRow); out[i] is row i, `width` pixels.
void RunVerticalPass(const AxisPlan& plan, const std::uint8_t* const* rows, int width,
                     std::uint8_t* const* out, int firstRow, int lastRow,
                     SimdLevel level = DefaultSimdLevel());

// The exact sum of one value of a destination row, for values flagged as midpoints.
std::uint8_t ExactColumnValue(const TTapList& list, const std::uint8_t* const* rows, std::size_t k);

} // namespace varnelio
