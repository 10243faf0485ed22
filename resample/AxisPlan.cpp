#include "AxisPlan.h"

#include <algorithm>
#include <cmath>

namespace varnelio {

AxisPlan::AxisPlan(const std::vector<TTapList>& lists)
    : lists_(lists), size_(static_cast<int>(lists.size())) {
    for (const TTapList& list : lists_) {
        stride_ = std::max(stride_, list.Count);
    }
    indices_.assign(static_cast<std::size_t>(size_) * stride_, 0);
    weights_.assign(static_cast<std::size_t>(size_) * stride_, 0.0);
    const double smallest = std::ldexp(1.0, -100);
    for (int i = 0; i < size_; ++i) {
        const TTapList& list = lists_[static_cast<std::size_t>(i)];
        std::int32_t* indices = indices_.data() + static_cast<std::size_t>(i) * stride_;
        double* weights = weights_.data() + static_cast<std::size_t>(i) * stride_;
        for (int t = 0; t < stride_; ++t) {
            if (t < list.Count) {
                indices[t] = list.Taps[static_cast<std::size_t>(t)].SourceIndex;
                weights[t] = list.Taps[static_cast<std::size_t>(t)].Weight;
                fastPathExact_ = fastPathExact_ && std::fabs(weights[t]) >= smallest;
            } else {
                indices[t] = list.Count > 0 ? indices[list.Count - 1] : 0;
                weights[t] = 0.0;
            }
        }
    }
}

} // namespace varnelio
