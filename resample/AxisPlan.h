#pragma once
// The tap lists of one axis laid out for the fast passes: every list padded to the same length
// with zero-weight taps (a zero tap leaves a sum exactly as it is), indices and weights in flat
// arrays, weights widened to double.
//
//   AxisPlan plan(BuildTapLists(600, 4032, AxisScale(600, 4032), MitchellKernel, 2.0f));
//   plan.Index(i, t), plan.Weight(i, t)   for t < plan.Stride()

#include "TapLists.h"

#include <cstdint>
#include <vector>

namespace varnelio {

class AxisPlan {
public:
    explicit AxisPlan(const std::vector<TTapList>& lists);

    int Size() const { return size_; }
    int Stride() const { return stride_; }
    const std::int32_t* Indices(int i) const {
        return indices_.data() + static_cast<std::size_t>(i) * stride_;
    }
    const double* Weights(int i) const { return weights_.data() + static_cast<std::size_t>(i) * stride_; }
    const TTapList& List(int i) const { return lists_[static_cast<std::size_t>(i)]; }

    // Sums of this axis can stay clear of the float subnormal range only when every weight is at
    // least 2^-100 in magnitude; otherwise the fast passes hand the axis to the exact path.
    bool FastPathExact() const { return fastPathExact_; }

private:
    std::vector<TTapList> lists_;
    int size_ = 0;
    int stride_ = 0;
    bool fastPathExact_ = true;
    std::vector<std::int32_t> indices_;
    std::vector<double> weights_;
};

} // namespace varnelio
