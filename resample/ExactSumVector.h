#pragma once
// The exact sum step of ExactSum.h on vectors of doubles, one lane per value: sum becomes
// single(v * w + sum) and the lanes that need the extended route are reported.
//
// Only a double result that is a midpoint between two singles can differ from the extended one,
// and only when the addition was inexact: an exact midpoint is the true sum, which both round
// alike. Midpoints of exact additions are common (a product has at most 32 significant bits).
// AVX2: the rare midpoint lanes are checked for exactness with Knuth's two-sum before being
// flagged. AVX-512: the sum is rounded both down and up to double; the extended result lies
// between the two, so when both round to the same single that single is the extended result's,
// and only lanes where they differ (an inexact sum next to a midpoint) are flagged.

#if defined(__x86_64__) || defined(__i386__)
// GCC 12's AVX-512 intrinsics start from an undefined vector, and the warning about it is
// reported at the intrinsic's own line: silenced for the intrinsics header alone, which must
// therefore come in through here first.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace varnelio {

inline constexpr long long kBelowSingleBits = 0x1FFFFFFF;
inline constexpr long long kSingleMidpointBits = 0x10000000;

__attribute__((target("avx2,fma"), always_inline)) inline __m256i Step(__m256d v, __m256d w, __m256d& sum) {
    const __m256i below = _mm256_set1_epi64x(kBelowSingleBits);
    const __m256i midpoint = _mm256_set1_epi64x(kSingleMidpointBits);
    const __m256d product = _mm256_mul_pd(v, w); // exact
    const __m256d d = _mm256_add_pd(product, sum);
    const __m256i mid = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(d), below), midpoint);
    __m256i flags = _mm256_setzero_si256();
    if (!_mm256_testz_si256(mid, mid)) {
        const __m256d z = _mm256_sub_pd(d, product);
        const __m256d error =
            _mm256_add_pd(_mm256_sub_pd(product, _mm256_sub_pd(d, z)), _mm256_sub_pd(sum, z));
        const __m256d inexact = _mm256_cmp_pd(error, _mm256_setzero_pd(), _CMP_NEQ_UQ);
        flags = _mm256_and_si256(mid, _mm256_castpd_si256(inexact));
    }
    sum = _mm256_cvtps_pd(_mm256_cvtpd_ps(d));
    return flags;
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"), always_inline)) inline __mmask8
Step(__m512d v, __m512d w, __m512d& sum) {
    const __m512d product = _mm512_mul_pd(v, w); // exact
    const __m512d down = _mm512_add_round_pd(product, sum, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d up = _mm512_add_round_pd(product, sum, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    const __m256 low = _mm512_cvtpd_ps(down);
    const __m256 high = _mm512_cvtpd_ps(up);
    sum = _mm512_cvtps_pd(low);
    return _mm256_cmp_ps_mask(low, high, _CMP_NEQ_UQ);
}

} // namespace varnelio

#endif
