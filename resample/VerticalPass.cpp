/*
 * Filters destination rows one at a time in two stages. The vector kernels, when the level allows
 * them, write a prefix of the row and return its length; the scalar loop then continues from that
 * index to the end. Both stages read the same plan and row pointers, so the split point may fall
 * anywhere, even inside a pixel.
 */
#include "resample/VerticalPass.h"

#include "resample/ExactSum.h"
#include "resample/PassKernels.h"

namespace varnelio {

std::uint8_t ExactColumnValue(const TTapList& list, const std::uint8_t* const* rows, std::size_t k) {
    return ExactSumByte(list, [rows, k](std::int32_t source) { return rows[source][k]; });
}

namespace {

void VerticalSpanScalar(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t begin,
                        std::size_t end, std::uint8_t* out) {
    const TTapList& list = plan.List(row);
    for (std::size_t k = begin; k < end; ++k) {
        // Extended rows get no vector prefix, so every value of theirs is summed here.
        if (plan.Route(row) == SumRoute::Extended) {
            out[k] = ExactColumnValue(list, rows, k);
            continue;
        }
        float sum = 0;
        for (std::int32_t t = 0; t < list.Count; ++t) {
            const TTap& tap = list.Taps[static_cast<std::size_t>(t)];
            sum = AddProduct(sum, rows[tap.SourceIndex][k], tap.Weight);
        }
        out[k] = SumToByte(sum);
    }
}

} // namespace

void RunVerticalPass(const AxisPlan& plan, const std::uint8_t* const* rows, int width,
                     std::uint8_t* const* out, int firstRow, int lastRow, [[maybe_unused]] SimdLevel level) {
    const std::size_t values = static_cast<std::size_t>(width) * 3;
    for (int i = firstRow; i < lastRow; ++i) {
        std::size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (level != SimdLevel::Scalar) {
            done = RunVerticalSpan(plan, i, rows, values, out[i], level);
        }
#endif
        // With done equal to values this loop does nothing; with done at 0 it computes the whole
        // row.
        VerticalSpanScalar(plan, i, rows, done, values, out[i]);
    }
}

} // namespace varnelio
