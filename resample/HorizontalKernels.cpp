#include "ExactSum.h"
#include "ExactSumVector.h"
#include "PassKernels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

#define VARNELIO_AVX2 __attribute__((target("avx2,fma")))
#define VARNELIO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

namespace varnelio {

namespace {

// in[i] byte j becomes out[j] byte i: sixteen rows of sixteen bytes turned into sixteen columns.
inline __attribute__((always_inline)) void Transpose16x16(const __m128i in[16], __m128i out[16]) {
    __m128i pairs[16]; // rows 2p, 2p + 1; columns 8h .. 8h + 7 at [p + 8h]
    for (int p = 0; p < 8; ++p) {
        pairs[p] = _mm_unpacklo_epi8(in[2 * p], in[2 * p + 1]);
        pairs[p + 8] = _mm_unpackhi_epi8(in[2 * p], in[2 * p + 1]);
    }
    __m128i quads[16]; // rows 4q .. 4q + 3; columns 4k .. 4k + 3 at [q + 4k]
    for (int h = 0; h < 2; ++h) {
        for (int q = 0; q < 4; ++q) {
            const __m128i a = pairs[8 * h + 2 * q];
            const __m128i b = pairs[8 * h + 2 * q + 1];
            quads[q + 4 * (2 * h)] = _mm_unpacklo_epi16(a, b);
            quads[q + 4 * (2 * h + 1)] = _mm_unpackhi_epi16(a, b);
        }
    }
    __m128i octets[16]; // rows 8o .. 8o + 7; columns 2m, 2m + 1 at [o + 2m]
    for (int k = 0; k < 4; ++k) {
        for (int o = 0; o < 2; ++o) {
            const __m128i a = quads[2 * o + 4 * k];
            const __m128i b = quads[2 * o + 1 + 4 * k];
            octets[o + 2 * (2 * k)] = _mm_unpacklo_epi32(a, b);
            octets[o + 2 * (2 * k + 1)] = _mm_unpackhi_epi32(a, b);
        }
    }
    for (int m = 0; m < 8; ++m) {
        out[2 * m] = _mm_unpacklo_epi64(octets[2 * m], octets[2 * m + 1]);
        out[2 * m + 1] = _mm_unpackhi_epi64(octets[2 * m], octets[2 * m + 1]);
    }
}

// The same in each 128-bit lane: sixteen rows of 64 bytes turned into columns j, 16 + j, 32 + j
// and 48 + j, a lane each, of out[j].
VARNELIO_AVX512 inline __attribute__((always_inline)) void Transpose16x64(const __m512i in[16],
                                                                          __m512i out[16]) {
    __m512i pairs[16];
    for (int p = 0; p < 8; ++p) {
        pairs[p] = _mm512_unpacklo_epi8(in[2 * p], in[2 * p + 1]);
        pairs[p + 8] = _mm512_unpackhi_epi8(in[2 * p], in[2 * p + 1]);
    }
    __m512i quads[16];
    for (int h = 0; h < 2; ++h) {
        for (int q = 0; q < 4; ++q) {
            const __m512i a = pairs[8 * h + 2 * q];
            const __m512i b = pairs[8 * h + 2 * q + 1];
            quads[q + 4 * (2 * h)] = _mm512_unpacklo_epi16(a, b);
            quads[q + 4 * (2 * h + 1)] = _mm512_unpackhi_epi16(a, b);
        }
    }
    __m512i octets[16];
    for (int k = 0; k < 4; ++k) {
        for (int o = 0; o < 2; ++o) {
            const __m512i a = quads[2 * o + 4 * k];
            const __m512i b = quads[2 * o + 1 + 4 * k];
            octets[o + 2 * (2 * k)] = _mm512_unpacklo_epi32(a, b);
            octets[o + 2 * (2 * k + 1)] = _mm512_unpackhi_epi32(a, b);
        }
    }
    for (int m = 0; m < 8; ++m) {
        out[2 * m] = _mm512_unpacklo_epi64(octets[2 * m], octets[2 * m + 1]);
        out[2 * m + 1] = _mm512_unpackhi_epi64(octets[2 * m], octets[2 * m + 1]);
    }
}

void PutPixel(std::uint8_t* staging, int i, int lane, const std::uint8_t bytes[3]) {
    for (int c = 0; c < 3; ++c) {
        staging[(3 * static_cast<std::size_t>(i) + c) * kLanes + lane] = bytes[c];
    }
}

// The routes without vectors, lane by lane.
void ExactLanes(const HorizontalBatch& b, int i) {
    for (int lane = 0; lane < b.count; ++lane) {
        std::uint8_t bytes[3];
        ExactPixel(b.plan.List(i), b.rows[lane], bytes);
        PutPixel(b.staging, i, lane, bytes);
    }
}

void ScalarLanes(const HorizontalBatch& b, int i) {
    for (int lane = 0; lane < b.count; ++lane) {
        std::uint8_t bytes[3];
        ScalarPixel(b.plan, i, b.rows[lane], bytes);
        PutPixel(b.staging, i, lane, bytes);
    }
}

// The instruction sets: a window of W lanes per vector, kLanes / W windows side by side.
struct Avx512 {
    static constexpr int W = 16;

    // Bytes [k, k + 64 * n) of every row widened, 64 at a time: the transpose works a lane at a
    // time, and each column is widened straight from where it was stored.
    static VARNELIO_AVX512 void WidenBlocks(const std::uint8_t* const* rows, std::size_t k, std::size_t n,
                                            float* const* windows) {
        alignas(64) std::uint8_t columns[16][64];
        for (std::size_t block = 0; block < n; ++block, k += 64) {
            __m512i in[16];
            __m512i out[16];
            for (int lane = 0; lane < kLanes; ++lane) {
                in[lane] = _mm512_loadu_si512(rows[lane] + k);
            }
            Transpose16x64(in, out);
            for (int j = 0; j < 16; ++j) {
                _mm512_store_si512(columns[j], out[j]);
            }
            float* at = windows[0] + block * 64 * W;
            for (int quarter = 0; quarter < 4; ++quarter) {
                for (int j = 0; j < 16; ++j) {
                    const __m128i bytes =
                        _mm_load_si128(reinterpret_cast<const __m128i*>(columns[j] + 16 * quarter));
                    _mm512_store_ps(at + (16 * quarter + j) * W,
                                    _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(bytes)));
                }
            }
        }
    }

    static VARNELIO_AVX512 void StoreColumns(const __m128i columns[16], int n, float* const* windows) {
        for (int j = 0; j < n; ++j) {
            _mm512_store_ps(windows[0] + j * W, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(columns[j])));
        }
    }

    template <int G, bool Contiguous>
    static VARNELIO_AVX512 void Sums(const HorizontalBatch& b, int first, const float* weights, int taps,
                                     const float* const* windows, int base) {
        const float* window = windows[0];
        __m512 sum[G][3];
        const float* at[G];
        const std::int32_t* indices[G];
        for (int g = 0; g < G; ++g) {
            sum[g][0] = sum[g][1] = sum[g][2] = _mm512_setzero_ps();
            indices[g] = b.plan.Indices(first + g);
            at[g] = window + static_cast<std::ptrdiff_t>(indices[g][0] - base) * 3 * W;
        }
        for (int t = 0; t < taps; ++t) {
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) {
                const __m512 w = _mm512_set1_ps(weights[t * G + g]);
                const float* p = Contiguous
                                     ? at[g] + t * 3 * W
                                     : window + static_cast<std::ptrdiff_t>(indices[g][t] - base) * 3 * W;
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    sum[g][c] = _mm512_fmadd_ps(_mm512_load_ps(p + c * W), w, sum[g][c]);
                }
            }
        }
        const __m512 top = _mm512_set1_ps(255.0f);
        for (int g = 0; g < G; ++g) {
            for (int c = 0; c < 3; ++c) {
                const __m512 clamped = _mm512_min_ps(_mm512_max_ps(sum[g][c], _mm512_setzero_ps()), top);
                const __m512i ints =
                    _mm512_cvt_roundps_epi32(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
                _mm_store_si128(reinterpret_cast<__m128i*>(
                                    b.staging + (3 * static_cast<std::size_t>(first + g) + c) * kLanes),
                                _mm512_cvtepi32_epi8(ints));
            }
        }
    }

    static VARNELIO_AVX512 void DoublePixel(const HorizontalBatch& b, int i, const float* const* windows,
                                            int base) {
        const TTapList& list = b.plan.List(i);
        const std::int32_t* indices = b.plan.Indices(i);
        const double* weights = b.plan.Weights(i);
        for (int half = 0; half < 2; ++half) {
            __m512d sum[3] = {_mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd()};
            __mmask8 flags = 0;
            for (int t = 0; t < list.Count; ++t) {
                const float* p =
                    windows[0] + static_cast<std::ptrdiff_t>(indices[t] - base) * 3 * W + 8 * half;
                const __m512d w = _mm512_set1_pd(weights[t]);
                for (int c = 0; c < 3; ++c) {
                    flags |= Step(_mm512_cvtps_pd(_mm256_load_ps(p + c * W)), w, sum[c]);
                }
            }
            const __m512d top = _mm512_set1_pd(255.0);
            for (int c = 0; c < 3; ++c) {
                const __m512d clamped = _mm512_min_pd(_mm512_max_pd(sum[c], _mm512_setzero_pd()), top);
                const __m256i ints =
                    _mm512_cvt_roundpd_epi32(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(
                                     b.staging + (3 * static_cast<std::size_t>(i) + c) * kLanes + 8 * half),
                                 _mm256_cvtepi32_epi8(ints));
            }
            for (int lane = 0; lane < 8; ++lane) {
                if ((flags >> lane) & 1 && 8 * half + lane < b.count) {
                    std::uint8_t bytes[3];
                    ExactPixel(list, b.rows[8 * half + lane], bytes);
                    PutPixel(b.staging, i, 8 * half + lane, bytes);
                }
            }
        }
    }
};

struct Avx2 {
    static constexpr int W = 8;

    static void WidenBlocks(const std::uint8_t* const*, std::size_t, std::size_t, float* const*) {}

    static VARNELIO_AVX2 void StoreColumns(const __m128i columns[16], int n, float* const* windows) {
        for (int j = 0; j < n; ++j) {
            _mm256_store_ps(windows[0] + j * W, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(columns[j])));
            _mm256_store_ps(windows[1] + j * W,
                            _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(columns[j], 8))));
        }
    }

    static VARNELIO_AVX2 void PutBytes(std::uint8_t* at, __m256 sum) {
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(sum, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
        const __m256i ints =
            _mm256_cvtps_epi32(_mm256_round_ps(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        const __m128i words =
            _mm_packus_epi32(_mm256_castsi256_si128(ints), _mm256_extracti128_si256(ints, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(words, words));
    }

    template <int G, bool Contiguous>
    static VARNELIO_AVX2 void Sums(const HorizontalBatch& b, int first, const float* weights, int taps,
                                   const float* const* windows, int base) {
        for (int half = 0; half < 2; ++half) {
            const float* window = windows[half];
            __m256 sum[G][3];
            const float* at[G];
            const std::int32_t* indices[G];
            for (int g = 0; g < G; ++g) {
                sum[g][0] = sum[g][1] = sum[g][2] = _mm256_setzero_ps();
                indices[g] = b.plan.Indices(first + g);
                at[g] = window + static_cast<std::ptrdiff_t>(indices[g][0] - base) * 3 * W;
            }
            for (int t = 0; t < taps; ++t) {
#pragma GCC unroll 4
                for (int g = 0; g < G; ++g) {
                    const __m256 w = _mm256_broadcast_ss(weights + t * G + g);
                    const float* p = Contiguous
                                         ? at[g] + t * 3 * W
                                         : window + static_cast<std::ptrdiff_t>(indices[g][t] - base) * 3 * W;
#pragma GCC unroll 3
                    for (int c = 0; c < 3; ++c) {
                        sum[g][c] = _mm256_fmadd_ps(_mm256_load_ps(p + c * W), w, sum[g][c]);
                    }
                }
            }
            for (int g = 0; g < G; ++g) {
                for (int c = 0; c < 3; ++c) {
                    PutBytes(b.staging + (3 * static_cast<std::size_t>(first + g) + c) * kLanes + 8 * half,
                             sum[g][c]);
                }
            }
        }
    }

    static VARNELIO_AVX2 void DoublePixel(const HorizontalBatch& b, int i, const float* const* windows,
                                          int base) {
        const TTapList& list = b.plan.List(i);
        const std::int32_t* indices = b.plan.Indices(i);
        const double* weights = b.plan.Weights(i);
        for (int quarter = 0; quarter < 4; ++quarter) {
            const int half = quarter / 2;
            __m256d sum[3] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
            __m256i flags = _mm256_setzero_si256();
            for (int t = 0; t < list.Count; ++t) {
                const float* p = windows[half] + static_cast<std::ptrdiff_t>(indices[t] - base) * 3 * W +
                                 4 * (quarter % 2);
                const __m256d w = _mm256_broadcast_sd(weights + t);
                for (int c = 0; c < 3; ++c) {
                    flags = _mm256_or_si256(flags, Step(_mm256_cvtps_pd(_mm_load_ps(p + c * W)), w, sum[c]));
                }
            }
            const int flagged = _mm256_movemask_pd(_mm256_castsi256_pd(flags));
            for (int c = 0; c < 3; ++c) {
                const __m256d clamped =
                    _mm256_min_pd(_mm256_max_pd(sum[c], _mm256_setzero_pd()), _mm256_set1_pd(255.0));
                alignas(16) std::int32_t ints[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(ints),
                                _mm256_cvtpd_epi32(
                                    _mm256_round_pd(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
                for (int lane = 0; lane < 4; ++lane) {
                    b.staging[(3 * static_cast<std::size_t>(i) + c) * kLanes + 4 * quarter + lane] =
                        static_cast<std::uint8_t>(ints[lane]);
                }
            }
            for (int lane = 0; lane < 4; ++lane) {
                if ((flagged >> lane) & 1 && 4 * quarter + lane < b.count) {
                    std::uint8_t bytes[3];
                    ExactPixel(list, b.rows[4 * quarter + lane], bytes);
                    PutPixel(b.staging, i, 4 * quarter + lane, bytes);
                }
            }
        }
    }
};

// The window holds source pixels [first, end) of the batch's rows, pixel p at (p - base) * 3 * W
// floats into each of its kLanes / W parts.
template <typename Isa> class Window {
public:
    explicit Window(HorizontalBatch& b) : b_(b) {
        for (int h = 0; h < kLanes / Isa::W; ++h) {
            parts_[h] = b.window + static_cast<std::size_t>(h) * (b.windowPixels + kWindowSlack) * 3 * Isa::W;
        }
    }

    // Makes [first, end) present, widening only what is not there yet.
    void Hold(int first, int end) {
        if (first >= first_ && end <= end_) {
            return;
        }
        if (first >= first_ && first <= end_ && end - base_ <= b_.windowPixels) {
            Widen(end_, end);
        } else if (first >= first_ && first < end_ && end - first <= b_.windowPixels) {
            for (float* part : parts_) {
                std::memmove(part, part + static_cast<std::size_t>(first - base_) * 3 * Isa::W,
                             static_cast<std::size_t>(end_ - first) * 3 * Isa::W * sizeof(float));
            }
            base_ = first_ = first;
            Widen(end_, end);
        } else {
            base_ = first_ = end_ = first;
            Widen(first, end);
        }
        end_ = end;
    }

    int Base() const { return base_; }
    const float* const* Parts() const { return parts_; }

private:
    // Pixels [first, end): sixteen bytes of every row at a time (the last block may run a few
    // pixels past `end`, into the slack), then byte by byte; pixels past the source are zeros (only
    // zero weights read them).
    void Widen(int first, int end) {
        const std::size_t k0 = 3 * static_cast<std::size_t>(first);
        const std::size_t source = 3 * static_cast<std::size_t>(b_.sourceWidth);
        const std::size_t inside = std::min(3 * static_cast<std::size_t>(end), source);
        const std::size_t k1 = 3 * static_cast<std::size_t>(end);
        float* at[kLanes / Isa::W];
        const auto point = [&](std::size_t k) {
            for (int h = 0; h < kLanes / Isa::W; ++h) {
                at[h] = parts_[h] + (k - 3 * static_cast<std::size_t>(base_)) * Isa::W;
            }
        };
        std::size_t k = k0;
        if (Isa::W == kLanes && k + 64 <= source) {
            const std::size_t blocks = std::min((inside - k + 63) / 64, (source - k) / 64);
            point(k);
            Isa::WidenBlocks(b_.rows, k, blocks, at);
            k += 64 * blocks;
        }
        for (; k < inside && k + 16 <= source; k += 16) {
            __m128i in[16];
            __m128i columns[16];
            for (int lane = 0; lane < kLanes; ++lane) {
                in[lane] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b_.rows[lane] + k));
            }
            Transpose16x16(in, columns);
            point(k);
            Isa::StoreColumns(columns, 16, at);
        }
        for (; k < k1; ++k) {
            point(k);
            for (int lane = 0; lane < kLanes; ++lane) {
                at[lane / Isa::W][lane % Isa::W] = k < inside ? b_.rows[lane][k] : 0.0f;
            }
        }
    }

    HorizontalBatch& b_;
    float* parts_[kLanes / Isa::W];
    int base_ = 0;
    int first_ = 0;
    int end_ = 0;
};

template <typename Isa> void RunBatch(HorizontalBatch& b) {
    const AxisPlan& plan = b.plan;
    Window<Isa> window(b);
    for (const AxisPlan::Chunk& chunk : b.chunks) {
        const int firstList = chunk.firstGroup * AxisPlan::kGroup;
        const int endList = std::min(plan.Size(), chunk.endGroup * AxisPlan::kGroup);
        if (chunk.end - chunk.first > b.windowPixels) {
            for (int i = firstList; i < endList; ++i) {
                ScalarLanes(b, i);
            }
            continue;
        }
        window.Hold(chunk.first, chunk.end);
        for (int group = chunk.firstGroup; group < chunk.endGroup; ++group) {
            const int first = group * AxisPlan::kGroup;
            if (plan.WholeFloatGroup(group)) {
                if (plan.ContiguousGroup(group)) {
                    Isa::template Sums<AxisPlan::kGroup, true>(b, first, plan.GroupWeights(group),
                                                               plan.GroupTaps(group), window.Parts(),
                                                               window.Base());
                } else {
                    Isa::template Sums<AxisPlan::kGroup, false>(b, first, plan.GroupWeights(group),
                                                                plan.GroupTaps(group), window.Parts(),
                                                                window.Base());
                }
                continue;
            }
            for (int i = first; i < std::min(plan.Size(), first + AxisPlan::kGroup); ++i) {
                switch (plan.Route(i)) {
                case SumRoute::Float:
                    Isa::template Sums<1, false>(b, i, plan.FloatWeights(i), plan.List(i).Count,
                                                 window.Parts(), window.Base());
                    break;
                case SumRoute::Double:
                    Isa::DoublePixel(b, i, window.Parts(), window.Base());
                    break;
                case SumRoute::Extended:
                    ExactLanes(b, i);
                    break;
                }
            }
        }
    }
}

} // namespace

void HorizontalBatchAvx512(HorizontalBatch& batch) {
    RunBatch<Avx512>(batch);
}

void HorizontalBatchAvx2(HorizontalBatch& batch) {
    RunBatch<Avx2>(batch);
}

void StagingToRows(const std::uint8_t* staging, std::size_t values, std::uint8_t* const* out, int count) {
    std::size_t v = 0;
    for (; v + 16 <= values; v += 16) {
        __m128i in[16];
        __m128i lanes[16];
        for (int j = 0; j < 16; ++j) {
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
