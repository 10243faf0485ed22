/*
 * Filters one batch of up to sixteen rows into staging bytes, then sorts those bytes back into
 * rows. RunHorizontalBatch enters the kernel of one instruction set, which stores sixteen lanes
 * side by side for each value; StagingToRows has to follow it. The scalar helpers precede the
 * kernel include because the template calls them.
 */
#include "resample/ExactSum.h"
#include "resample/HorizontalPass.h"
#include "resample/PassKernels.h"
#include "resample/ResampleReference.h"
#include "resample/VectorIsa.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)

namespace varnelio {

namespace {

// The routes without vectors, one lane at a time.
void PutPixel(std::uint8_t* staging, int i, int lane, const std::uint8_t bytes[3]) {
    for (int c = 0; c < 3; ++c) {
        // Pixel 2, channel 1, lane 5 lands at (6 + 1) * 16 + 5 = 117.
        staging[(3 * static_cast<std::size_t>(i) + c) * kLanes + lane] = bytes[c];
    }
}

// Replaces all three bytes of the lane, so on the double route it must run after the vector store.
void ExactLane(const HorizontalBatch& b, int i, int lane) {
    std::uint8_t bytes[3];
    FilterPixel(b.rows[lane], 3, b.plan.List(i), bytes);
    PutPixel(b.staging, i, lane, bytes);
}

void ScalarLanes(const HorizontalBatch& b, int i) {
    for (int lane = 0; lane < b.count; ++lane) {
        std::uint8_t bytes[3];
        ScalarPixel(b.plan, i, b.rows[lane], bytes);
        PutPixel(b.staging, i, lane, bytes);
    }
}

// The kernel, once per instruction set.
#define VARNELIO_KERNEL_FILE "resample/HorizontalKernelTemplate.h"
#include "resample/ForEachIsa.h"

} // namespace

// Any level but Avx512 runs AVX2, so callers must handle Scalar themselves.
void RunHorizontalBatch(HorizontalBatch& batch, SimdLevel level) {
    if (level == SimdLevel::Avx512) {
        avx512::RunBatch(batch);
    } else {
        avx2::RunBatch(batch);
    }
}

void StagingToRows(const std::uint8_t* staging, std::size_t values, std::uint8_t* const* out, int count) {
    std::size_t v = 0;
    for (; v + 16 <= values; v += 16) {
        __m128i in[16];
        __m128i lanes[16];
        for (int j = 0; j < 16; ++j) {
            // This aligned load needs staging to start on a 16-byte boundary.
            in[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(staging + (v + j) * kLanes));
        }
        Transpose16x16(in, lanes);
        for (int lane = 0; lane < count; ++lane) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[lane] + v), lanes[lane]);
        }
    }
    for (; v < values; ++v) {
        for (int lane = 0; lane < count; ++lane) {
            out[lane][v] = staging[v * kLanes + lane];
        }
    }
}

} // namespace varnelio

#endif
