#include "resample/AxisPlanCache.h"

#include "resample/TapLists.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace varnelio {

namespace {

// Enough for both axes of several sizes at once.
constexpr std::size_t kPlansKept = 8;
// A plan far larger than a photo's usual ones (a side of tens of thousands of pixels planned to a
// few hundred) is not kept: the kept plans stay within a few megabytes.
constexpr std::int64_t kMostCellsKept = std::int64_t{1} << 16;

struct KeptPlan {
    int destination;
    int source;
    TKernelFunc kernel;
    float radius;
    std::shared_ptr<const AxisPlan> plan;
};

struct KeptPlans {
    std::mutex mutex;
    std::vector<KeptPlan> plans; // the last used last
};

// Made on first use, so that a run that resamples nothing sets nothing up.
KeptPlans& Kept() {
    static KeptPlans kept;
    return kept;
}

} // namespace

std::shared_ptr<const AxisPlan> SharedAxisPlan(int destination, int source, const TKernelEntry& kernel) {
    RequireExactArithmetic();
    KeptPlans& kept = Kept();
    const auto same = [&](const KeptPlan& p) {
        return p.destination == destination && p.source == source && p.kernel == kernel.Kernel &&
               p.radius == kernel.Radius;
    };
    {
        const std::lock_guard lock(kept.mutex);
        const auto found = std::find_if(kept.plans.begin(), kept.plans.end(), same);
        if (found != kept.plans.end()) {
            std::rotate(found, found + 1, kept.plans.end());
            return kept.plans.back().plan;
        }
    }
    auto plan = std::make_shared<const AxisPlan>(
        BuildTapLists(destination, source, AxisScale(destination, source), kernel.Kernel, kernel.Radius));
    if (static_cast<std::int64_t>(plan->Size()) * plan->Stride() <= kMostCellsKept) {
        const std::lock_guard lock(kept.mutex);
        if (std::none_of(kept.plans.begin(), kept.plans.end(), same)) {
            if (kept.plans.size() == kPlansKept) {
                kept.plans.erase(kept.plans.begin());
            }
            kept.plans.push_back({destination, source, kernel.Kernel, kernel.Radius, plan});
        }
    }
    return plan;
}

} // namespace varnelio
