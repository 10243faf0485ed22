#pragma once
// The instruction sets the vector kernels run on, each as the few operations the kernels need:
// Avx2 (vectors of 8 floats, 4 doubles) and Avx512 (16 floats, 8 doubles). The kernels
// (HorizontalKernelTemplate.h, VerticalKernelTemplate.h, compiled once per set by ForEachIsa.h) are written
// once against these names; every operation is inlined into them, so the layer costs nothing.
//
//   Isa::Floats sum = {};
//   sum = Isa::MulAdd(Isa::BytesAsFloats(in), Isa::Broadcast(weight), sum);
//   Isa::StoreBytes(out, sum);   // clamped to 0..255, rounded half to even
//
// Functions compiled for one set carry its target attribute, VARNELIO_AVX2 or VARNELIO_AVX512: the
// compiler may then use that set's instructions there and only there.

#include "resample/ExactSumVector.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cstddef>
#include <cstdint>
#include <cstring>

#define VARNELIO_AVX2 __attribute__((target("avx2,fma")))
#define VARNELIO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))
#define VARNELIO_AVX2_OP VARNELIO_AVX2 __attribute__((always_inline)) static inline
#define VARNELIO_AVX512_OP VARNELIO_AVX512 __attribute__((always_inline)) static inline

namespace varnelio {

// in[i] byte j becomes out[j] byte i: sixteen rows of sixteen bytes turned into sixteen columns.
__attribute__((always_inline)) inline void Transpose16x16(const __m128i in[16], __m128i out[16]) {
    __m128i pairs[16]; // rows 2p, 2p + 1; columns 8h .. 8h + 7 at [p + 8h]
#pragma GCC unroll 16
    for (int p = 0; p < 8; ++p) {
        pairs[p] = _mm_unpacklo_epi8(in[2 * p], in[2 * p + 1]);
        pairs[p + 8] = _mm_unpackhi_epi8(in[2 * p], in[2 * p + 1]);
    }
    __m128i quads[16]; // rows 4q .. 4q + 3; columns 4k .. 4k + 3 at [q + 4k]
#pragma GCC unroll 16
    for (int h = 0; h < 2; ++h) {
#pragma GCC unroll 16
        for (int q = 0; q < 4; ++q) {
            const __m128i a = pairs[8 * h + 2 * q];
            const __m128i b = pairs[8 * h + 2 * q + 1];
            quads[q + 4 * (2 * h)] = _mm_unpacklo_epi16(a, b);
            quads[q + 4 * (2 * h + 1)] = _mm_unpackhi_epi16(a, b);
        }
    }
    __m128i octets[16]; // rows 8o .. 8o + 7; columns 2m, 2m + 1 at [o + 2m]
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) {
#pragma GCC unroll 16
        for (int o = 0; o < 2; ++o) {
            const __m128i a = quads[2 * o + 4 * k];
            const __m128i b = quads[2 * o + 1 + 4 * k];
            octets[o + 2 * (2 * k)] = _mm_unpacklo_epi32(a, b);
            octets[o + 2 * (2 * k + 1)] = _mm_unpackhi_epi32(a, b);
        }
    }
#pragma GCC unroll 16
    for (int m = 0; m < 8; ++m) {
        out[2 * m] = _mm_unpacklo_epi64(octets[2 * m], octets[2 * m + 1]);
        out[2 * m + 1] = _mm_unpackhi_epi64(octets[2 * m], octets[2 * m + 1]);
    }
}

struct Avx2 {
    static constexpr int W = 8;  // floats per vector
    static constexpr int DW = 4; // doubles per vector
    // Sixteen rows' bytes widen a sixteen-byte block at a time (see Avx512::kWideBlocks).
    static constexpr bool kWideBlocks = false;
    using Floats = __m256;
    using Doubles = __m256d;
    using Flags = __m256i;

    VARNELIO_AVX2_OP Floats Load(const float* p) { return _mm256_load_ps(p); }
    VARNELIO_AVX2_OP Floats Broadcast(const float* p) { return _mm256_broadcast_ss(p); }
    VARNELIO_AVX2_OP Floats MulAdd(Floats a, Floats b, Floats c) { return _mm256_fmadd_ps(a, b, c); }
    VARNELIO_AVX2_OP Floats BytesAsFloats(const std::uint8_t* p) {
        return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    // The first `count` (< W) bytes, the other lanes zero.
    VARNELIO_AVX2_OP Floats BytesAsFloats(const std::uint8_t* p, std::size_t count) {
        long long bytes = 0;
        std::memcpy(&bytes, p, count);
        return _mm256_cvtepi32_ps(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bytes))));
    }
    VARNELIO_AVX2_OP __m128i SumBytes(Floats sum) {
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(sum, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
        const __m256i ints =
            _mm256_cvtps_epi32(_mm256_round_ps(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        const __m128i words =
            _mm_packus_epi32(_mm256_castsi256_si128(ints), _mm256_extracti128_si256(ints, 1));
        return _mm_packus_epi16(words, words);
    }
    VARNELIO_AVX2_OP void StoreBytes(std::uint8_t* at, Floats sum) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), SumBytes(sum));
    }
    VARNELIO_AVX2_OP void StoreBytes(std::uint8_t* at, Floats sum, std::size_t count) {
        long long bytes = 0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&bytes), SumBytes(sum));
        std::memcpy(at, &bytes, count);
    }

    VARNELIO_AVX2_OP Doubles Broadcast(const double* p) { return _mm256_broadcast_sd(p); }
    VARNELIO_AVX2_OP Doubles FloatsAsDoubles(const float* p) { return _mm256_cvtps_pd(_mm_load_ps(p)); }
    VARNELIO_AVX2_OP Doubles BytesAsDoubles(const std::uint8_t* p) {
        int bytes = 0;
        std::memcpy(&bytes, p, sizeof bytes);
        return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
    }
    VARNELIO_AVX2_OP void StoreBytes(std::uint8_t* at, Doubles sum) {
        const __m256d clamped = _mm256_min_pd(_mm256_max_pd(sum, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
        const __m128i ints =
            _mm256_cvtpd_epi32(_mm256_round_pd(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        const __m128i words = _mm_packs_epi32(ints, ints);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(at, &bytes, sizeof bytes);
    }
    VARNELIO_AVX2_OP Flags Either(Flags a, Flags b) { return _mm256_or_si256(a, b); }
    // Bit l set: lane l needs the extended route.
    VARNELIO_AVX2_OP unsigned LaneBits(Flags flags) {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(flags)));
    }

    // Sixteen columns of sixteen bytes (one byte per row) widened into the window: lanes 0-7 of
    // column j to windows[0] + j * W, lanes 8-15 to windows[1] + j * W.
    VARNELIO_AVX2_OP void StoreColumns(const __m128i columns[16], int n, float* const* windows) {
        for (int j = 0; j < n; ++j) {
            _mm256_store_ps(windows[0] + j * W, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(columns[j])));
            _mm256_store_ps(windows[1] + j * W,
                            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(columns[j], 8))));
        }
    }
    VARNELIO_AVX2_OP void WidenBlocks(const std::uint8_t* const*, std::size_t, std::size_t, float* const*) {}
};

struct Avx512 {
    static constexpr int W = 16;
    static constexpr int DW = 8;
    // Sixteen rows' bytes widen 64 bytes at a time, all sixteen lanes being in one vector.
    static constexpr bool kWideBlocks = true;
    using Floats = __m512;
    using Doubles = __m512d;
    using Flags = __mmask8;

    VARNELIO_AVX512_OP Floats Load(const float* p) { return _mm512_load_ps(p); }
    VARNELIO_AVX512_OP Floats Broadcast(const float* p) { return _mm512_set1_ps(*p); }
    VARNELIO_AVX512_OP Floats MulAdd(Floats a, Floats b, Floats c) { return _mm512_fmadd_ps(a, b, c); }
    VARNELIO_AVX512_OP Floats BytesAsFloats(const std::uint8_t* p) {
        return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    }
    VARNELIO_AVX512_OP __mmask16 Mask(std::size_t count) { return static_cast<__mmask16>((1u << count) - 1); }
    VARNELIO_AVX512_OP Floats BytesAsFloats(const std::uint8_t* p, std::size_t count) {
        return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(Mask(count), p)));
    }
    VARNELIO_AVX512_OP __m128i SumBytes(Floats sum) {
        const __m512 clamped = _mm512_min_ps(_mm512_max_ps(sum, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
        return _mm512_cvtepi32_epi8(
            _mm512_cvt_roundps_epi32(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    }
    VARNELIO_AVX512_OP void StoreBytes(std::uint8_t* at, Floats sum) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), SumBytes(sum));
    }
    VARNELIO_AVX512_OP void StoreBytes(std::uint8_t* at, Floats sum, std::size_t count) {
        _mm_mask_storeu_epi8(at, Mask(count), SumBytes(sum));
    }

    VARNELIO_AVX512_OP Doubles Broadcast(const double* p) { return _mm512_set1_pd(*p); }
    VARNELIO_AVX512_OP Doubles FloatsAsDoubles(const float* p) { return _mm512_cvtps_pd(_mm256_load_ps(p)); }
    VARNELIO_AVX512_OP Doubles BytesAsDoubles(const std::uint8_t* p) {
        return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    VARNELIO_AVX512_OP void StoreBytes(std::uint8_t* at, Doubles sum) {
        const __m512d clamped = _mm512_min_pd(_mm512_max_pd(sum, _mm512_setzero_pd()), _mm512_set1_pd(255.0));
        const __m256i ints = _mm512_cvt_roundpd_epi32(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm256_cvtepi32_epi8(ints));
    }
    VARNELIO_AVX512_OP Flags Either(Flags a, Flags b) { return a | b; }
    VARNELIO_AVX512_OP unsigned LaneBits(Flags flags) { return flags; }

    // Sixteen columns of sixteen bytes (one byte per row) widened into the window: column j to
    // windows[0] + j * W.
    VARNELIO_AVX512_OP void StoreColumns(const __m128i columns[16], int n, float* const* windows) {
        for (int j = 0; j < n; ++j) {
            _mm512_store_ps(windows[0] + j * W, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(columns[j])));
        }
    }

    // Sixteen rows of 64 bytes turned into columns j, 16 + j, 32 + j and 48 + j, a 128-bit lane
    // each, of out[j]: Transpose16x16 in each lane.
    VARNELIO_AVX512_OP void Transpose16x64(const __m512i in[16], __m512i out[16]) {
        __m512i pairs[16];
#pragma GCC unroll 16
        for (int p = 0; p < 8; ++p) {
            pairs[p] = _mm512_unpacklo_epi8(in[2 * p], in[2 * p + 1]);
            pairs[p + 8] = _mm512_unpackhi_epi8(in[2 * p], in[2 * p + 1]);
        }
        __m512i quads[16];
#pragma GCC unroll 16
        for (int h = 0; h < 2; ++h) {
#pragma GCC unroll 16
            for (int q = 0; q < 4; ++q) {
                const __m512i a = pairs[8 * h + 2 * q];
                const __m512i b = pairs[8 * h + 2 * q + 1];
                quads[q + 4 * (2 * h)] = _mm512_unpacklo_epi16(a, b);
                quads[q + 4 * (2 * h + 1)] = _mm512_unpackhi_epi16(a, b);
            }
        }
        __m512i octets[16];
#pragma GCC unroll 16
        for (int k = 0; k < 4; ++k) {
#pragma GCC unroll 16
            for (int o = 0; o < 2; ++o) {
                const __m512i a = quads[2 * o + 4 * k];
                const __m512i b = quads[2 * o + 1 + 4 * k];
                octets[o + 2 * (2 * k)] = _mm512_unpacklo_epi32(a, b);
                octets[o + 2 * (2 * k + 1)] = _mm512_unpackhi_epi32(a, b);
            }
        }
#pragma GCC unroll 16
        for (int m = 0; m < 8; ++m) {
            out[2 * m] = _mm512_unpacklo_epi64(octets[2 * m], octets[2 * m + 1]);
            out[2 * m + 1] = _mm512_unpackhi_epi64(octets[2 * m], octets[2 * m + 1]);
        }
    }

    // Bytes [k, k + 64 * n) of every row widened, 64 at a time: the transpose works a lane at a
    // time, and each column is widened straight from where it was stored.
    VARNELIO_AVX512 static void WidenBlocks(const std::uint8_t* const* rows, std::size_t k, std::size_t n,
                                            float* const* windows) {
        alignas(64) std::uint8_t columns[16][64];
        for (std::size_t block = 0; block < n; ++block, k += 64) {
            __m512i in[16];
            __m512i out[16];
#pragma GCC unroll 16
            for (int lane = 0; lane < 16; ++lane) {
                in[lane] = _mm512_loadu_si512(rows[lane] + k);
            }
            Transpose16x64(in, out);
#pragma GCC unroll 16
            for (int j = 0; j < 16; ++j) {
                _mm512_store_si512(columns[j], out[j]);
            }
            float* at = windows[0] + block * 64 * W;
#pragma GCC unroll 16
            for (int quarter = 0; quarter < 4; ++quarter) {
#pragma GCC unroll 16
                for (int j = 0; j < 16; ++j) {
                    const __m128i bytes =
                        _mm_load_si128(reinterpret_cast<const __m128i*>(columns[j] + 16 * quarter));
                    _mm512_store_ps(at + (16 * quarter + j) * W,
                                    _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(bytes)));
                }
            }
        }
    }
};

} // namespace varnelio

#endif
