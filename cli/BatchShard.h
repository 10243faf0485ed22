#pragma once
// A run's share of a batch (--shard K/N), decided so that N runs given the same photos, on one
// machine or several, convert each photo exactly once and never wait on one another.
//
//   BatchPlanner planner(settings, BatchPlanShare(options.shard));
//
// A photo's share depends only on its path below the folder argument that named it (its own name
// for a photo given itself, on the command line or in a list), hashed with 64-bit FNV-1a: so runs
// that see the tree mounted at different places agree. The photos that lead to one output go with
// the first of them, so an output is claimed by one share only and is decided as in a single run.
// A folder that could not be read is reported by every share: none of them converted its photos.

#include "cli/BatchOptions.h"
#include "jobs/BatchPlan.h"

#include <string>
#include <vector>

namespace varnelio {

// "2019/a.jpg" for a photo found in the folder 2019 of a walked argument, "a.jpg" for an argument.
std::string ShardKey(const BatchJob& job);

// The share, from 1 to `count`, that converts the photo of this key.
int ShareOf(const std::string& key, int count);

// What the planner needs to keep this share's photos (BatchPlan.h).
PlanShare BatchPlanShare(BatchShard shard);

// The plan of the options' share of these photos, as one window.
BatchPlan PlanShareOf(const BatchOptions& options, std::vector<BatchInput> inputs);

} // namespace varnelio
