/*
 * Turns an axis's tap lists into flat, padded arrays and picks how each list's sums may be
 * computed. The constructor works in a fixed order: the longest list sets the stride, the per-list
 * arrays are filled, and the groups of kGroup lists are built from those arrays. Reach then gives
 * the source pixels a list reads, and Chunks joins neighbouring groups while their pixels fit a
 * window.
 */
#include "resample/AxisPlan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace varnelio {

SumRoute RouteFor(const TTapList& list) {
    double magnitude = 0;
    int lowest = INT_MAX;
    for (std::int32_t t = 0; t < list.Count; ++t) {
        const float weight = list.Taps[static_cast<std::size_t>(t)].Weight;
        // The proofs of the faster routes hold for finite weights of at least 2^-100.
        if (!std::isfinite(weight) || std::fabs(weight) < std::ldexp(1.0, -100)) {
            // One weight below the limit, zero included, sends the whole list to Extended.
            return SumRoute::Extended;
        }
        int exponent = 0;
        std::frexp(weight, &exponent);
        lowest = std::min(lowest, exponent - 24); // the weight's ulp is 2^(exponent - 24)
        magnitude += std::fabs(weight);
    }
    // Every product and partial sum is a multiple of 2^lowest (the smallest ulp among the weights),
    // and each partial sum is at most 255 * magnitude grown by one rounding per step; below 2^top,
    // each exact step has at most top - lowest significant bits (ExactSum.h).
    if (list.Count == 0 || list.Count >= (1 << 22)) {
        // An empty list has no step to round. From 2^22 taps on, the growth term below is not
        // relied on and the list takes Double.
        return list.Count == 0 ? SumRoute::Float : SumRoute::Double;
    }
    const double bound = 255 * magnitude * (1 + list.Count * std::ldexp(1.0, -23));
    int top = 0;
    std::frexp(bound, &top);
    // A lone weight 1.0 has lowest -23 and top 8, so 31 bits: Float. Beside a weight 2^-40, lowest
    // is -63 and the 71 bits mean Double.
    return top - lowest <= 64 ? SumRoute::Float : SumRoute::Double;
}

// The lists are kept as given (moved in, as every photo's plans are: a copy costs its pages).
AxisPlan::AxisPlan(std::vector<TTapList> lists)
    : lists_(std::move(lists)), size_(static_cast<int>(lists_.size())) {
    // size_ was taken from lists_, since the argument is empty after the move.
    routes_.resize(static_cast<std::size_t>(size_));
    bool anyDouble = false;
    for (int i = 0; i < size_; ++i) {
        const TTapList& list = lists_[static_cast<std::size_t>(i)];
        stride_ = std::max(stride_, list.Count);
        routes_[static_cast<std::size_t>(i)] = RouteFor(list);
        anyDouble = anyDouble || routes_[static_cast<std::size_t>(i)] == SumRoute::Double;
    }
    // With counts 3 and 5 the stride is 5: list 1 starts at cell 5, and list 0 with indices 7, 8,
    // 9 is stored as 7, 8, 9, 9, 9, its last two weights 0.
    const std::size_t cells = static_cast<std::size_t>(size_) * static_cast<std::size_t>(stride_);
    indices_.assign(cells, 0);
    if (anyDouble) {
        weights_.assign(cells, 0.0);
    }
    floatWeights_.assign(cells, 0.0f);
    contiguous_.assign(static_cast<std::size_t>(size_), 0);
    for (int i = 0; i < size_; ++i) {
        const TTapList& list = lists_[static_cast<std::size_t>(i)];
        std::int32_t* indices = indices_.data() + Offset(i);
        bool contiguous = list.Count > 0;
        for (int t = 0; t < list.Count; ++t) {
            const TTap& tap = list.Taps[static_cast<std::size_t>(t)];
            indices[t] = tap.SourceIndex;
            if (anyDouble) {
                weights_[Offset(i) + static_cast<std::size_t>(t)] = tap.Weight;
            }
            floatWeights_[Offset(i) + static_cast<std::size_t>(t)] = tap.Weight;
            contiguous = contiguous && tap.SourceIndex == indices[0] + t;
        }
        // Padding repeats the last index, so that every index stays inside the source.
        for (int t = list.Count; t < stride_; ++t) {
            indices[t] = list.Count > 0 ? indices[list.Count - 1] : 0;
        }
        contiguous_[static_cast<std::size_t>(i)] = contiguous ? 1 : 0;
    }

    const int groups = Groups();
    wholeFloat_.assign(static_cast<std::size_t>(groups), 0);
    contiguousGroup_.assign(static_cast<std::size_t>(groups), 0);
    groupTaps_.assign(static_cast<std::size_t>(groups), 0);
    groupWeights_.assign(static_cast<std::size_t>(groups) * kGroup * static_cast<std::size_t>(stride_), 0.0f);
    for (int group = 0; group < groups; ++group) {
        const int first = group * kGroup;
        const int end = std::min(size_, first + kGroup);
        // Ten lists make three groups; the last holds two, so it is not whole and its unused
        // weight slots stay 0.
        bool whole = end - first == kGroup;
        bool contiguous = true;
        int taps = 0;
        float* weights = groupWeights_.data() + static_cast<std::size_t>(group) * kGroup * stride_;
        for (int i = first; i < end; ++i) {
            whole = whole && Route(i) == SumRoute::Float;
            contiguous = contiguous && Contiguous(i);
            taps = std::max(taps, List(i).Count);
            for (int t = 0; t < stride_; ++t) {
                // In the group of lists 4 to 7, tap 2 of list 5 goes to slot 2 * 4 + 1 = 9.
                weights[t * kGroup + (i - first)] = FloatWeights(i)[t];
            }
        }
        wholeFloat_[static_cast<std::size_t>(group)] = whole ? 1 : 0;
        contiguousGroup_[static_cast<std::size_t>(group)] = contiguous ? 1 : 0;
        groupTaps_[static_cast<std::size_t>(group)] = taps;
    }
}

void AxisPlan::Reach(int i, int taps, int& first, int& end) const {
    const TTapList& list = List(i);
    if (list.Count == 0) {
        first = end = 0;
        return;
    }
    // A contiguous list counts as a straight run of at least taps pixels, even past its own last
    // index: 7, 8, 9 with 5 taps reach [7, 12). For other lists the padding repeats an index
    // already counted, so their own taps are enough.
    if (Contiguous(i)) {
        first = Indices(i)[0];
        end = first + std::max(taps, list.Count);
        return;
    }
    first = INT_MAX;
    end = 0;
    for (int t = 0; t < list.Count; ++t) {
        first = std::min(first, Indices(i)[t]);
        end = std::max(end, Indices(i)[t] + 1);
    }
}

std::vector<AxisPlan::Chunk> AxisPlan::Chunks(int pixels) const {
    std::vector<Chunk> chunks;
    for (int group = 0; group < Groups(); ++group) {
        int first = INT_MAX;
        int end = INT_MIN;
        for (int i = group * kGroup; i < std::min(size_, (group + 1) * kGroup); ++i) {
            int listFirst = 0;
            int listEnd = 0;
            Reach(i, GroupTaps(group), listFirst, listEnd);
            if (listEnd > listFirst) {
                first = std::min(first, listFirst);
                end = std::max(end, listEnd);
            }
        }
        // A group of empty lists gets an empty window at the last chunk's start, which cannot
        // widen that chunk and keeps INT_MAX and INT_MIN out of the subtraction below.
        if (first > end) {
            first = end = chunks.empty() ? 0 : chunks.back().first;
        }
        // With pixels 100, windows [0, 40) and [30, 80) merge into [0, 80); adding [70, 130) would
        // make 130, so it opens a new chunk. A single group wider than pixels still gets a chunk.
        if (!chunks.empty()) {
            Chunk& last = chunks.back();
            const int mergedFirst = std::min(last.first, first);
            const int mergedEnd = std::max(last.end, end);
            if (mergedEnd - mergedFirst <= pixels) {
                last = {last.firstGroup, group + 1, mergedFirst, mergedEnd};
                continue;
            }
        }
        chunks.push_back({group, group + 1, first, end});
    }
    return chunks;
}

} // namespace varnelio
