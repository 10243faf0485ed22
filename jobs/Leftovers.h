#pragma once
// Temporary files that an earlier run left in the output folders when it was killed (kill -9, a
// power cut): a run removes those of its own naming that no running program holds.
//
//   RemoveLeftovers(plan.jobs);   // before converting

#include "jobs/BatchJob.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace varnelio {

// How many were removed.
int RemoveLeftovers(const std::vector<BatchJob>& jobs);

// The same for a run planned a window at a time: each folder is looked through once.
class LeftoverCleaner {
public:
    int RemoveFor(const std::vector<BatchJob>& jobs);

private:
    std::unordered_set<std::string> folders_;
};

} // namespace varnelio
