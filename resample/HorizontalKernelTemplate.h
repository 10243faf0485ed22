// The horizontal pass's vector kernel, written once for every instruction set: HorizontalKernels.cpp
// compiles it once per set through ForEachIsa.h, against `Isa` (VectorIsa.h).
//
// Sixteen rows go through at once, one lane per row: W lanes per vector, kParts vectors side by
// side.

constexpr int W = Isa::W;
constexpr int kParts = kLanes / W;
using Floats = Isa::Floats;
using Doubles = Isa::Doubles;
using Flags = Isa::Flags;

// The window holds source pixels [first, end) of the batch's rows, pixel p at (p - base) * 3 * W
// floats into each of its kParts parts.
class Window {
public:
    explicit Window(HorizontalBatch& b) : b_(b) {
        for (int h = 0; h < kParts; ++h) {
            parts_[h] = b.window + static_cast<std::size_t>(h) * (b.windowPixels + kWindowSlack) * 3 * W;
        }
    }

    // Makes [first, end) present, widening only what is not there yet.
    VARNELIO_TARGET void Hold(int first, int end) {
        if (first >= first_ && end <= end_) {
            return;
        }
        if (first >= first_ && first <= end_ && end - base_ <= b_.windowPixels) {
            Widen(end_, end);
        } else if (first >= first_ && first < end_ && end - first <= b_.windowPixels) {
            for (float* part : parts_) {
                std::memmove(part, part + static_cast<std::size_t>(first - base_) * 3 * W,
                             static_cast<std::size_t>(end_ - first) * 3 * W * sizeof(float));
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
    // Where source byte k goes in each part.
    void Point(std::size_t k, float* at[kParts]) const {
        for (int h = 0; h < kParts; ++h) {
            at[h] = parts_[h] + (k - 3 * static_cast<std::size_t>(base_)) * W;
        }
    }

    // Pixels [first, end): wide blocks where the set has them, sixteen bytes of every row at a time
    // (the last block may run a few pixels past `end`, into the slack), then byte by byte; pixels
    // past the source are zeros (only zero weights read them).
    VARNELIO_TARGET void Widen(int first, int end) {
        const std::size_t source = 3 * static_cast<std::size_t>(b_.sourceWidth);
        const std::size_t inside = std::min(3 * static_cast<std::size_t>(end), source);
        const std::size_t k1 = 3 * static_cast<std::size_t>(end);
        float* at[kParts];
        std::size_t k = 3 * static_cast<std::size_t>(first);
        if (Isa::kWideBlocks && k + 64 <= source) {
            const std::size_t blocks = std::min((inside - k + 63) / 64, (source - k) / 64);
            Point(k, at);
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
            Point(k, at);
            Isa::StoreColumns(columns, 16, at);
        }
        for (; k < k1; ++k) {
            Point(k, at);
            for (int lane = 0; lane < kLanes; ++lane) {
                at[lane / W][lane % W] = k < inside ? b_.rows[lane][k] : 0.0f;
            }
        }
    }

    HorizontalBatch& b_;
    float* parts_[kParts];
    int base_ = 0;
    int first_ = 0;
    int end_ = 0;
};

// Destination pixels [first, first + G) of every lane on the float route; weights[t * G + g] is
// tap t of pixel first + g. (Kept out of RunBatch, as DoublePixel, so that its loop has the
// registers to itself.)
template <int G, bool Contiguous>
VARNELIO_TARGET __attribute__((noinline)) void FloatSums(const HorizontalBatch& b, int first,
                                                         const float* weights, int taps,
                                                         const float* const* parts, int base) {
    for (int part = 0; part < kParts; ++part) {
        const float* window = parts[part];
        Floats sum[G][3];
        const float* at[G];
        const std::int32_t* indices[G];
        for (int g = 0; g < G; ++g) {
            sum[g][0] = sum[g][1] = sum[g][2] = Floats{};
            indices[g] = b.plan.Indices(first + g);
            at[g] = window + static_cast<std::ptrdiff_t>(indices[g][0] - base) * 3 * W;
        }
        for (int t = 0; t < taps; ++t) {
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) {
                const Floats w = Isa::Broadcast(weights + t * G + g);
                const float* p = Contiguous
                                     ? at[g] + t * 3 * W
                                     : window + static_cast<std::ptrdiff_t>(indices[g][t] - base) * 3 * W;
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    sum[g][c] = Isa::MulAdd(Isa::Load(p + c * W), w, sum[g][c]);
                }
            }
        }
        for (int g = 0; g < G; ++g) {
            for (int c = 0; c < 3; ++c) {
                Isa::StoreBytes(b.staging + (3 * static_cast<std::size_t>(first + g) + c) * kLanes + W * part,
                                sum[g][c]);
            }
        }
    }
}

// Destination pixel i of every lane on the double route, DW lanes at a time; the lanes flagged as
// midpoints are summed again in extended.
VARNELIO_TARGET __attribute__((noinline)) void DoublePixel(const HorizontalBatch& b, int i,
                                                           const float* const* parts, int base) {
    constexpr int DW = Isa::DW;
    const TTapList& list = b.plan.List(i);
    const std::int32_t* indices = b.plan.Indices(i);
    const double* weights = b.plan.Weights(i);
    for (int block = 0; block < kLanes / DW; ++block) {
        const float* window = parts[block * DW / W] + block * DW % W;
        Doubles sum[3] = {Doubles{}, Doubles{}, Doubles{}};
        Flags flags = {};
        for (int t = 0; t < list.Count; ++t) {
            const float* p = window + static_cast<std::ptrdiff_t>(indices[t] - base) * 3 * W;
            const Doubles w = Isa::Broadcast(weights + t);
            for (int c = 0; c < 3; ++c) {
                flags = Isa::Either(flags, Step(Isa::FloatsAsDoubles(p + c * W), w, sum[c]));
            }
        }
        for (int c = 0; c < 3; ++c) {
            Isa::StoreBytes(b.staging + (3 * static_cast<std::size_t>(i) + c) * kLanes + DW * block, sum[c]);
        }
        const unsigned flagged = Isa::LaneBits(flags);
        for (int lane = 0; lane < DW; ++lane) {
            if ((flagged >> lane) & 1 && DW * block + lane < b.count) {
                ExactLane(b, i, DW * block + lane);
            }
        }
    }
}

VARNELIO_TARGET void RunBatch(HorizontalBatch& b) {
    const AxisPlan& plan = b.plan;
    Window window(b);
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
                    FloatSums<AxisPlan::kGroup, true>(b, first, plan.GroupWeights(group),
                                                      plan.GroupTaps(group), window.Parts(), window.Base());
                } else {
                    FloatSums<AxisPlan::kGroup, false>(b, first, plan.GroupWeights(group),
                                                       plan.GroupTaps(group), window.Parts(), window.Base());
                }
                continue;
            }
            for (int i = first; i < std::min(plan.Size(), first + AxisPlan::kGroup); ++i) {
                switch (plan.Route(i)) {
                case SumRoute::Float:
                    FloatSums<1, false>(b, i, plan.FloatWeights(i), plan.List(i).Count, window.Parts(),
                                        window.Base());
                    break;
                case SumRoute::Double:
                    DoublePixel(b, i, window.Parts(), window.Base());
                    break;
                case SumRoute::Extended:
                    for (int lane = 0; lane < b.count; ++lane) {
                        ExactLane(b, i, lane);
                    }
                    break;
                }
            }
        }
    }
}
