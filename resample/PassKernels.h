#pragma once
// The vector kernels behind HorizontalPass and VerticalPass, each compiled for its own
// instruction set and chosen at run time.

#include "AxisPlan.h"
#include "HorizontalPass.h"

#include <cstddef>
#include <cstdint>

namespace varnelio {

// One batch of rows through the horizontal pass, into the batch's staging bytes.
void HorizontalBatchAvx2(HorizontalBatch& batch);
void HorizontalBatchAvx512(HorizontalBatch& batch);
// Staging bytes (kLanes per value, one per row) back to the first `count` rows.
void StagingToRows(const std::uint8_t* staging, std::size_t values, std::uint8_t* const* out, int count);

// Destination values of one output row from the intermediate rows. Float lists: values [0, end)
// (AVX2: as many as whole vectors take; it returns how many). Double lists: values [begin, end),
// a multiple of 16 (AVX2) or 32 (AVX-512) long.
void FloatSpanAvx512(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t end,
                     std::uint8_t* out);
std::size_t FloatSpanAvx2(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t end,
                          std::uint8_t* out);
void DoubleSpanAvx2(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t begin,
                    std::size_t end, std::uint8_t* out);
void DoubleSpanAvx512(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t begin,
                      std::size_t end, std::uint8_t* out);

} // namespace varnelio
