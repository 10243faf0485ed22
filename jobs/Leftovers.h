#pragma once
// Temporary files that an earlier run left in the output folders when it was killed (kill -9, a
// power cut): a run removes those of its own naming that no running program holds.
//
//   RemoveLeftovers(plan.jobs, settings);   // before converting
//
// Its own naming: an output of one of the settings' output formats (every one a walk passes over,
// or the one it writes), ".<12 hex digits>.tmp" after it.

#include "jobs/BatchJob.h"
#include "jobs/JobSettings.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace varnelio {

// How many were removed.
int RemoveLeftovers(const std::vector<BatchJob>& jobs, const JobSettings& settings);

// The same for a run planned a window at a time: each folder is looked through once.
class LeftoverCleaner {
public:
    explicit LeftoverCleaner(const JobSettings& settings);
    int RemoveFor(const std::vector<BatchJob>& jobs);

private:
    std::vector<std::string> extensions_; // of the outputs whose temporary files are removed
    std::unordered_set<std::string> folders_;
};

} // namespace varnelio
