#pragma once
// Temporary files that an earlier run left in the output folders when it was killed (kill -9, a
// power cut): a run removes those of its own naming that no running program holds.
//
//   RemoveLeftovers(plan.jobs);   // before converting

#include "BatchJob.h"

#include <vector>

namespace varnelio {

// How many were removed.
int RemoveLeftovers(const std::vector<BatchJob>& jobs);

} // namespace varnelio
