#include "ExactSum.h"
#include "ExactSumVector.h"
#include "PassKernels.h"
#include "VerticalPass.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace varnelio {

namespace {

// Bytes 4q to 4q + 3 moved to the bottom (the shift count must be a constant).
__attribute__((target("avx2"))) inline __m128i Bytes4(__m128i bytes, int q) {
    switch (q) {
    case 1:
        return _mm_srli_si128(bytes, 4);
    case 2:
        return _mm_srli_si128(bytes, 8);
    case 3:
        return _mm_srli_si128(bytes, 12);
    default:
        return bytes;
    }
}

} // namespace

// Sixteen values at a time: four vectors of four doubles.
__attribute__((target("avx2,fma"))) void DoubleSpanAvx2(const AxisPlan& plan, int row,
                                                        const std::uint8_t* const* rows, std::size_t begin,
                                                        std::size_t end, std::uint8_t* out) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d high = _mm256_set1_pd(255.0);
    const std::int32_t* indices = plan.Indices(row);
    const double* weights = plan.Weights(row);
    const int stride = plan.List(row).Count;
    for (std::size_t k = begin; k < end; k += 16) {
        __m256d sum[4] = {zero, zero, zero, zero};
        __m256i flags = _mm256_setzero_si256();
        for (int t = 0; t < stride; ++t) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[indices[t]] + k));
            const __m256d w = _mm256_broadcast_sd(weights + t);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m128i part = _mm_cvtepu8_epi32(Bytes4(bytes, q));
                flags = _mm256_or_si256(flags, Step(_mm256_cvtepi32_pd(part), w, sum[q]));
            }
        }
        if (!_mm256_testz_si256(flags, flags)) {
            for (std::size_t j = k; j < k + 16; ++j) {
                out[j] = ExactColumnValue(plan.List(row), rows, j);
            }
            continue;
        }
        __m128i packed[4];
        for (int q = 0; q < 4; ++q) {
            const __m256d clamped = _mm256_min_pd(_mm256_max_pd(sum[q], zero), high);
            packed[q] =
                _mm256_cvtpd_epi32(_mm256_round_pd(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        }
        const __m128i low = _mm_packs_epi32(packed[0], packed[1]);
        const __m128i highWords = _mm_packs_epi32(packed[2], packed[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(low, highWords));
    }
}

// Thirty-two values at a time: four vectors of eight doubles.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void
DoubleSpanAvx512(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t begin,
                 std::size_t end, std::uint8_t* out) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d high = _mm512_set1_pd(255.0);
    const std::int32_t* indices = plan.Indices(row);
    const double* weights = plan.Weights(row);
    const int stride = plan.List(row).Count;
    for (std::size_t k = begin; k < end; k += 32) {
        __m512d sum[4] = {zero, zero, zero, zero};
        __mmask8 flags = 0;
        for (int t = 0; t < stride; ++t) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[indices[t]] + k));
            const __m512d w = _mm512_set1_pd(weights[t]);
            const __m128i halves[2] = {_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)};
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m128i source = q % 2 == 0 ? halves[q / 2] : _mm_srli_si128(halves[q / 2], 8);
                flags |= Step(_mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(source)), w, sum[q]);
            }
        }
        if (flags != 0) {
            for (std::size_t j = k; j < k + 32; ++j) {
                out[j] = ExactColumnValue(plan.List(row), rows, j);
            }
            continue;
        }
        for (int q = 0; q < 4; ++q) {
            const __m512d clamped = _mm512_min_pd(_mm512_max_pd(sum[q], zero), high);
            const __m256i ints = _mm512_cvtpd_epi32(
                _mm512_roundscale_pd(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k + 8 * q), _mm256_cvtepi32_epi8(ints));
        }
    }
}

namespace {

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"), always_inline)) inline __m128i
SumBytes(__m512 sum) {
    const __m512 clamped = _mm512_min_ps(_mm512_max_ps(sum, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
    return _mm512_cvtepi32_epi8(
        _mm512_cvt_roundps_epi32(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

} // namespace

// Sixty-four values at a time: four vectors of sixteen floats, then sixteen at a time under a mask.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void
FloatSpanAvx512(const AxisPlan& plan, int row, const std::uint8_t* const* rows, std::size_t end,
                std::uint8_t* out) {
    const std::int32_t* indices = plan.Indices(row);
    const float* weights = plan.FloatWeights(row);
    const int taps = plan.List(row).Count;
    const __m512 zero = _mm512_setzero_ps();
    std::size_t k = 0;
    for (; k + 64 <= end; k += 64) {
        __m512 sum[4] = {zero, zero, zero, zero};
        for (int t = 0; t < taps; ++t) {
            const std::uint8_t* in = rows[indices[t]] + k;
            const __m512 w = _mm512_set1_ps(weights[t]);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * q));
                sum[q] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(part)), w, sum[q]);
            }
        }
        for (int q = 0; q < 4; ++q) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 16 * q), SumBytes(sum[q]));
        }
    }
    for (; k < end; k += 16) {
        const __mmask16 mask = end - k >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (end - k)) - 1);
        __m512 sum = zero;
        for (int t = 0; t < taps; ++t) {
            const __m128i part = _mm_maskz_loadu_epi8(mask, rows[indices[t]] + k);
            sum = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(part)), _mm512_set1_ps(weights[t]),
                                  sum);
        }
        _mm_mask_storeu_epi8(out + k, mask, SumBytes(sum));
    }
}

// Thirty-two values at a time: four vectors of eight floats.
__attribute__((target("avx2,fma"))) std::size_t FloatSpanAvx2(const AxisPlan& plan, int row,
                                                              const std::uint8_t* const* rows,
                                                              std::size_t end, std::uint8_t* out) {
    const std::int32_t* indices = plan.Indices(row);
    const float* weights = plan.FloatWeights(row);
    const int taps = plan.List(row).Count;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 high = _mm256_set1_ps(255.0f);
    std::size_t k = 0;
    for (; k + 32 <= end; k += 32) {
        __m256 sum[4] = {zero, zero, zero, zero};
        for (int t = 0; t < taps; ++t) {
            const std::uint8_t* in = rows[indices[t]] + k;
            const __m256 w = _mm256_broadcast_ss(weights + t);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m128i part = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 8 * q));
                sum[q] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(part)), w, sum[q]);
            }
        }
        __m256i ints[4];
        for (int q = 0; q < 4; ++q) {
            const __m256 clamped = _mm256_min_ps(_mm256_max_ps(sum[q], zero), high);
            ints[q] =
                _mm256_cvtps_epi32(_mm256_round_ps(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        }
        // Packing works within 128-bit halves; the permute puts the four groups of eight back in order.
        const __m256i words = _mm256_packus_epi32(ints[0], ints[1]);
        const __m256i words2 = _mm256_packus_epi32(ints[2], ints[3]);
        const __m256i packed = _mm256_packus_epi16(words, words2);
        const __m256i ordered =
            _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), ordered);
    }
    return k;
}

} // namespace varnelio

#endif
