#pragma once
// The tap lists of one axis laid out for the fast passes: indices and weights in flat arrays, every
// list padded to the same length with zero weights (a zero tap leaves a sum exactly as it is),
// and the way each list's sums can be done exactly (see ExactSum.h):
//   - Float: every step is exact in extended precision, so a single-precision fused multiply-add
//     rounds it exactly as extended-then-single does;
//   - Double: a double step with the midpoint check, redone in extended where needed;
//   - Extended: weights too small for the double check, or not finite; every step in extended.
// For the horizontal pass, lists also come in groups of kGroup neighbours, whose weights lie tap by
// tap side by side, and the groups in chunks whose source pixels fit a small window.
//
//   AxisPlan plan(BuildTapLists(600, 4032, AxisScale(600, 4032), MitchellKernel, 2.0f));
//   plan.Indices(i)[t], plan.FloatWeights(i)[t]   for t < plan.Stride()
//   plan.Weights(i)[t]                            for lists on the double route only

#include "resample/TapLists.h"

#include <cstdint>
#include <vector>

namespace varnelio {

enum class SumRoute : std::uint8_t { Float, Double, Extended };

class AxisPlan {
public:
    static constexpr int kGroup = 4;

    // Groups of consecutive lists whose taps read source pixels [first, end).
    struct Chunk {
        int firstGroup = 0;
        int endGroup = 0;
        int first = 0;
        int end = 0;
    };

    explicit AxisPlan(std::vector<TTapList> lists);

    int Size() const { return size_; }
    int Stride() const { return stride_; }
    const TTapList& List(int i) const { return lists_[static_cast<std::size_t>(i)]; }
    const std::int32_t* Indices(int i) const { return indices_.data() + Offset(i); }
    // Laid out only where some list takes the double route.
    const double* Weights(int i) const { return weights_.data() + Offset(i); }
    const float* FloatWeights(int i) const { return floatWeights_.data() + Offset(i); }
    SumRoute Route(int i) const { return routes_[static_cast<std::size_t>(i)]; }
    // The list's indices are first, first + 1, ... (and the padding goes on from there).
    bool Contiguous(int i) const { return contiguous_[static_cast<std::size_t>(i)] != 0; }

    int Groups() const { return (size_ + kGroup - 1) / kGroup; }
    // Whole groups of Float lists: their taps, and weights [t * kGroup + g] for t < GroupTaps.
    bool WholeFloatGroup(int group) const { return wholeFloat_[static_cast<std::size_t>(group)] != 0; }
    bool ContiguousGroup(int group) const { return contiguousGroup_[static_cast<std::size_t>(group)] != 0; }
    int GroupTaps(int group) const { return groupTaps_[static_cast<std::size_t>(group)]; }
    const float* GroupWeights(int group) const {
        return groupWeights_.data() + static_cast<std::size_t>(group) * kGroup * stride_;
    }
    // Chunks whose windows hold at most about `pixels` source pixels (one group's needs at least).
    std::vector<Chunk> Chunks(int pixels) const;

private:
    std::size_t Offset(int i) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(stride_);
    }
    // Source pixels [first, end) that list i reads when padded to `taps` taps.
    void Reach(int i, int taps, int& first, int& end) const;

    std::vector<TTapList> lists_;
    int size_ = 0;
    int stride_ = 0;
    std::vector<std::int32_t> indices_;
    std::vector<double> weights_;
    std::vector<float> floatWeights_;
    std::vector<SumRoute> routes_;
    std::vector<std::uint8_t> contiguous_;
    std::vector<std::uint8_t> wholeFloat_;
    std::vector<std::uint8_t> contiguousGroup_;
    std::vector<int> groupTaps_;
    std::vector<float> groupWeights_;
};

// How one list's sums can be done exactly.
SumRoute RouteFor(const TTapList& list);

} // namespace varnelio
