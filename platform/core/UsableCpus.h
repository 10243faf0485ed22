#pragma once
// How many processors this process may really use: those its affinity mask lets it run on
// (taskset, a scheduler's binding), lowered to the processor time its control groups grant (a
// container's --cpus, a cgroup's quota), rounded up. What a default number of threads should be.
//
//   const int threads = UsableCpuCount();   // at least 1

#include <optional>
#include <string>

namespace varnelio {

int UsableCpuCount();

// The processors of the affinity mask, at least 1.
int AffinityCpuCount();

// The processor time the control groups grant, in whole processors rounded up (1.5 gives 2), the
// lowest over the process's group and those above it, in version 2's cpu.max and version 1's
// cpu.cfs_quota_us over cpu.cfs_period_us; nothing when none sets a quota. `root` as in
// ControlGroups.h, for tests.
std::optional<int> ControlGroupCpuQuota(const std::string& root = "");

} // namespace varnelio
