#pragma once
// The vector kernels behind HorizontalPass and VerticalPass, each compiled for its own
// instruction set and chosen at run time.

#include "AxisPlan.h"

#include <cstddef>
#include <cstdint>

namespace varnelio {

// Four rows interleaved byte by byte (one 32-bit word per row byte position).
void InterleaveRows4(const std::uint8_t* const* rows, std::size_t bytes, std::uint32_t* out);
void InterleaveRows8(const std::uint8_t* const* rows, std::size_t bytes, std::uint64_t* out);

// The interleaved bytes widened to doubles (aligned to 32 or 64 bytes), so the hot loop loads
// each sample ready to multiply.
void WidenInterleaved4(const std::uint32_t* words, std::size_t count, double* out);
void WidenInterleaved8(const std::uint64_t* quads, std::size_t count, double* out);

// `interleaved`: per source byte position, 4 (AVX2) or 8 (AVX-512) doubles, one per row.
void HorizontalRowsAvx2(const AxisPlan& plan, const double* interleaved, const std::uint8_t* const* rows,
                        std::uint8_t* const* out);
void HorizontalRowsAvx512(const AxisPlan& plan, const double* interleaved, const std::uint8_t* const* rows,
                          std::uint8_t* const* out);

// Destination values [begin, end) of one output row (bytes of the intermediate rows).
void VerticalSpanAvx2(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t begin,
                      std::size_t end, std::uint8_t* out);
void VerticalSpanAvx512(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t begin,
                        std::size_t end, std::uint8_t* out);

} // namespace varnelio
