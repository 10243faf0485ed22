/*
 * Chooses the vector kernel for one destination row from its sum route and the SIMD level, and
 * reports how many leading values were written so that the caller can finish the rest.
 */
#include "resample/ExactSum.h"
#include "resample/PassKernels.h"
#include "resample/VectorIsa.h"
#include "resample/VerticalPass.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)

namespace varnelio {

namespace {

// The kernels, once per instruction set.
#define VARNELIO_KERNEL_FILE "resample/VerticalKernelTemplate.h"
#include "resample/ForEachIsa.h"

} // namespace

std::size_t RunVerticalSpan(const AxisPlan& plan, int row, const std::uint8_t* const* rows,
                            std::size_t values, std::uint8_t* out, SimdLevel level) {
    const bool wide = level == SimdLevel::Avx512;
    switch (plan.Route(row)) {
    case SumRoute::Float:
        return wide ? avx512::FloatSpan(plan, row, rows, values, out)
                    : avx2::FloatSpan(plan, row, rows, values, out);
    case SumRoute::Double:
        // Stops at a multiple of four vectors: with 4 doubles per vector, 100 values give 96.
        return wide ? avx512::DoubleSpan(plan, row, rows, values, out)
                    : avx2::DoubleSpan(plan, row, rows, values, out);
    // Returning 0 leaves the whole row to the caller's exact sum.
    case SumRoute::Extended:
        break;
    }
    return 0;
}

} // namespace varnelio

#endif
