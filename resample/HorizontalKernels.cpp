#include "PassKernels.h"

#include "ExactSum.h"
#include "ExactSumVector.h"
#include "HorizontalPass.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>

namespace varnelio {

void InterleaveRows4(const std::uint8_t* const* rows, std::size_t bytes, std::uint32_t* out) {
    std::size_t k = 0;
    for (; k + 16 <= bytes; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + k));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + k));
        const __m128i abLow = _mm_unpacklo_epi8(a, b);
        const __m128i abHigh = _mm_unpackhi_epi8(a, b);
        const __m128i cdLow = _mm_unpacklo_epi8(c, d);
        const __m128i cdHigh = _mm_unpackhi_epi8(c, d);
        auto* o = reinterpret_cast<__m128i*>(out + k);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(abLow, cdLow));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(abLow, cdLow));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(abHigh, cdHigh));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(abHigh, cdHigh));
    }
    for (; k < bytes; ++k) {
        out[k] = rows[0][k] | (rows[1][k] << 8) | (rows[2][k] << 16) |
                 (static_cast<std::uint32_t>(rows[3][k]) << 24);
    }
}

void InterleaveRows8(const std::uint8_t* const* rows, std::size_t bytes, std::uint64_t* out) {
    std::size_t k = 0;
    for (; k + 16 <= bytes; k += 16) {
        __m128i r[8];
        for (int i = 0; i < 8; ++i) {
            r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + k));
        }
        // Bytes of row pairs, then pairs of pairs, then the two halves of eight.
        const __m128i p0l = _mm_unpacklo_epi8(r[0], r[1]), p0h = _mm_unpackhi_epi8(r[0], r[1]);
        const __m128i p1l = _mm_unpacklo_epi8(r[2], r[3]), p1h = _mm_unpackhi_epi8(r[2], r[3]);
        const __m128i p2l = _mm_unpacklo_epi8(r[4], r[5]), p2h = _mm_unpackhi_epi8(r[4], r[5]);
        const __m128i p3l = _mm_unpacklo_epi8(r[6], r[7]), p3h = _mm_unpackhi_epi8(r[6], r[7]);
        const __m128i q0 = _mm_unpacklo_epi16(p0l, p1l), q1 = _mm_unpackhi_epi16(p0l, p1l);
        const __m128i q2 = _mm_unpacklo_epi16(p0h, p1h), q3 = _mm_unpackhi_epi16(p0h, p1h);
        const __m128i s0 = _mm_unpacklo_epi16(p2l, p3l), s1 = _mm_unpackhi_epi16(p2l, p3l);
        const __m128i s2 = _mm_unpacklo_epi16(p2h, p3h), s3 = _mm_unpackhi_epi16(p2h, p3h);
        auto* o = reinterpret_cast<__m128i*>(out + k);
        _mm_storeu_si128(o + 0, _mm_unpacklo_epi32(q0, s0));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(q0, s0));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi32(q1, s1));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi32(q1, s1));
        _mm_storeu_si128(o + 4, _mm_unpacklo_epi32(q2, s2));
        _mm_storeu_si128(o + 5, _mm_unpackhi_epi32(q2, s2));
        _mm_storeu_si128(o + 6, _mm_unpacklo_epi32(q3, s3));
        _mm_storeu_si128(o + 7, _mm_unpackhi_epi32(q3, s3));
    }
    for (; k < bytes; ++k) {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v |= static_cast<std::uint64_t>(rows[i][k]) << (8 * i);
        }
        out[k] = v;
    }
}

namespace {

// G neighbouring destination pixels at once: their 3 * G sums are independent, which hides the
// latency of each sum's chain of steps. Taps past a list's own end carry weight 0 and change
// nothing.
template <int G>
__attribute__((target("avx2,fma"))) void
PixelsAvx2(const AxisPlan& plan, int first, const double* interleaved, const std::uint8_t* const* rows,
           std::uint8_t* const* out) {
    const __m256d zero = _mm256_setzero_pd();
    int taps = 0;
    for (int g = 0; g < G; ++g) {
        taps = std::max(taps, plan.List(first + g).Count);
    }
    __m256d sum[G][3];
    for (int g = 0; g < G; ++g) {
        sum[g][0] = sum[g][1] = sum[g][2] = zero;
    }
    __m256i flags = _mm256_setzero_si256();
    // The first product is the first sum, exactly.
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
        const double* p = interleaved + 12 * plan.Indices(first + g)[0];
        const __m256d w = _mm256_broadcast_sd(plan.Weights(first + g));
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            sum[g][c] = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(_mm256_load_pd(p + 4 * c), w)));
        }
    }
    for (int t = 1; t < taps; ++t) {
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) {
            const double* p = interleaved + 12 * plan.Indices(first + g)[t];
            const __m256d w = _mm256_broadcast_sd(plan.Weights(first + g) + t);
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) {
                flags = _mm256_or_si256(flags, Step(_mm256_load_pd(p + 4 * c), w, sum[g][c]));
            }
        }
    }
    if (!_mm256_testz_si256(flags, flags)) {
        for (int g = 0; g < G; ++g) {
            for (int lane = 0; lane < 4; ++lane) {
                ExactPixel(plan.List(first + g), rows[lane], out[lane] + 3 * (first + g));
            }
        }
        return;
    }
    const __m256d top = _mm256_set1_pd(255.0);
    for (int g = 0; g < G; ++g) {
        for (int c = 0; c < 3; ++c) {
            const __m256d clamped = _mm256_min_pd(_mm256_max_pd(sum[g][c], zero), top);
            const __m256d rounded = _mm256_round_pd(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            alignas(16) std::int32_t bytes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm256_cvtpd_epi32(rounded));
            for (int lane = 0; lane < 4; ++lane) {
                out[lane][3 * (first + g) + c] = static_cast<std::uint8_t>(bytes[lane]);
            }
        }
    }
}

template <int G>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void
PixelsAvx512(const AxisPlan& plan, int first, const double* interleaved, const std::uint8_t* const* rows,
             std::uint8_t* const* out) {
    const __m512d zero = _mm512_setzero_pd();
    int taps = 0;
    for (int g = 0; g < G; ++g) {
        taps = std::max(taps, plan.List(first + g).Count);
    }
    __m512d sum[G][3];
    for (int g = 0; g < G; ++g) {
        sum[g][0] = sum[g][1] = sum[g][2] = zero;
    }
    __mmask8 flags = 0;
    // The first product is the first sum, exactly.
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
        const double* p = interleaved + 24 * plan.Indices(first + g)[0];
        const __m512d w = _mm512_set1_pd(plan.Weights(first + g)[0]);
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            sum[g][c] = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_mul_pd(_mm512_load_pd(p + 8 * c), w)));
        }
    }
    for (int t = 1; t < taps; ++t) {
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) {
            const double* p = interleaved + 24 * plan.Indices(first + g)[t];
            const __m512d w = _mm512_set1_pd(plan.Weights(first + g)[t]);
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) {
                flags |= Step(_mm512_load_pd(p + 8 * c), w, sum[g][c]);
            }
        }
    }
    if (flags != 0) {
        for (int g = 0; g < G; ++g) {
            for (int lane = 0; lane < 8; ++lane) {
                ExactPixel(plan.List(first + g), rows[lane], out[lane] + 3 * (first + g));
            }
        }
        return;
    }
    const __m512d top = _mm512_set1_pd(255.0);
    for (int g = 0; g < G; ++g) {
        for (int c = 0; c < 3; ++c) {
            const __m512d clamped = _mm512_min_pd(_mm512_max_pd(sum[g][c], zero), top);
            const __m512d rounded =
                _mm512_roundscale_pd(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            alignas(32) std::int32_t bytes[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), _mm512_cvtpd_epi32(rounded));
            for (int lane = 0; lane < 8; ++lane) {
                out[lane][3 * (first + g) + c] = static_cast<std::uint8_t>(bytes[lane]);
            }
        }
    }
}

} // namespace

void HorizontalRowsAvx2(const AxisPlan& plan, const double* interleaved, const std::uint8_t* const* rows,
                        std::uint8_t* const* out) {
    int i = 0;
    for (; i + 2 <= plan.Size(); i += 2) {
        PixelsAvx2<2>(plan, i, interleaved, rows, out);
    }
    for (; i < plan.Size(); ++i) {
        PixelsAvx2<1>(plan, i, interleaved, rows, out);
    }
}

void HorizontalRowsAvx512(const AxisPlan& plan, const double* interleaved, const std::uint8_t* const* rows,
                          std::uint8_t* const* out) {
    int i = 0;
    for (; i + 4 <= plan.Size(); i += 4) {
        PixelsAvx512<4>(plan, i, interleaved, rows, out);
    }
    for (; i < plan.Size(); ++i) {
        PixelsAvx512<1>(plan, i, interleaved, rows, out);
    }
}

__attribute__((target("avx2"))) void WidenInterleaved4(const std::uint32_t* words, std::size_t count,
                                                       double* out) {
    for (std::size_t k = 0; k < count; ++k) {
        _mm256_store_pd(out + 4 * k,
                        _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(words[k])))));
    }
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) void
WidenInterleaved8(const std::uint64_t* quads, std::size_t count, double* out) {
    for (std::size_t k = 0; k < count; ++k) {
        const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(quads[k]));
        _mm512_store_pd(out + 8 * k, _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(bytes)));
    }
}

} // namespace varnelio

#endif
