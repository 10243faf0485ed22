#include "VerticalPass.h"

#include "ExactSum.h"
#include "PassKernels.h"

namespace varnelio {

std::uint8_t ExactColumnValue(const TTapList& list, const std::uint8_t* const* rows, std::size_t k) {
    float sum = 0;
    for (std::int32_t t = 0; t < list.Count; ++t) {
        const TTap& tap = list.Taps[static_cast<std::size_t>(t)];
        sum = single(rows[tap.SourceIndex][k] * static_cast<Extended>(tap.Weight) + sum);
    }
    return SumToByte(sum);
}

namespace {

void VerticalSpanScalar(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t begin,
                        std::size_t end, std::uint8_t* out) {
    const TTapList& list = plan.List(row);
    for (std::size_t k = begin; k < end; ++k) {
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

// The values of one row that vectors take, on the row's route; the rest is left to the caller.
std::size_t VectorSpan(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t values,
                       std::uint8_t* out, SimdLevel level) {
#if defined(__x86_64__)
    const SumRoute route = plan.Route(row);
    if (level == SimdLevel::Avx512 && route == SumRoute::Float) {
        FloatSpanAvx512(plan, row, rows, values, out);
        return values;
    }
    if (level == SimdLevel::Avx2 && route == SumRoute::Float) {
        return FloatSpanAvx2(plan, row, rows, values, out);
    }
    if (level == SimdLevel::Avx512 && route == SumRoute::Double) {
        DoubleSpanAvx512(plan, row, rows, 0, values / 32 * 32, out);
        return values / 32 * 32;
    }
    if (level == SimdLevel::Avx2 && route == SumRoute::Double) {
        DoubleSpanAvx2(plan, row, rows, 0, values / 16 * 16, out);
        return values / 16 * 16;
    }
#endif
    return 0;
}

} // namespace

void RunVerticalPass(const AxisPlan& plan, const std::uint8_t* const* rows, int width,
                     std::uint8_t* const* out, int firstRow, int lastRow, SimdLevel level) {
    const std::size_t values = static_cast<std::size_t>(width) * 3;
    for (int i = firstRow; i < lastRow; ++i) {
        const std::size_t done = VectorSpan(plan, i, rows, values, out[i], level);
        VerticalSpanScalar(plan, i, rows, done, values, out[i]);
    }
}

} // namespace varnelio
