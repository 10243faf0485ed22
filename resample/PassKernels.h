#pragma once
// The vector kernels behind HorizontalPass and VerticalPass (HorizontalKernelTemplate.h,
// VerticalKernelTemplate.h), compiled for each instruction set and chosen at run time by `level` (Avx2 or
// Avx512).

#include "resample/AxisPlan.h"
#include "resample/HorizontalBatch.h"
#include "resample/SimdLevel.h"

#include <cstddef>
#include <cstdint>

namespace varnelio {

// One batch of rows through the horizontal pass, into the batch's staging bytes.
void RunHorizontalBatch(HorizontalBatch& batch, SimdLevel level);
// Staging bytes (kLanes per value, one per row) back to the first `count` rows.
void StagingToRows(const std::uint8_t* staging, std::size_t values, std::uint8_t* const* out, int count);

// Values [0, done) of destination row `row` from the intermediate rows, on the row's route, where
// vectors take them; returns done (the scalar route does the rest).
std::size_t RunVerticalSpan(const AxisPlan& plan, int row, const std::uint8_t* const* rows,
                            std::size_t values, std::uint8_t* out, SimdLevel level);

} // namespace varnelio
