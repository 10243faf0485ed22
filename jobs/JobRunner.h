#pragma once
// Converts the photos of a plan on several threads, for the batch and the window's drop alike.
//
//   std::atomic<bool> stop{false};
//   RunPlan(plan, settings, 0, [&](std::size_t i, BatchResult r) { ... }, stop);
//
// The groups (one output each) go largest photo first, so that the last to finish are small ones
// and no thread waits long for a big one at the end. Within a group its photos are tried in turn
// until one does not fail (converted, planned in a dry run, or skipped as its output is there): it
// takes the output name; a later mention of the same photo is skipped, and any other photo of the
// group fails, since its web version would have that name. Threads go to photos first; a photo left with a
// spare thread decodes on one and resamples on the other. Photos side by side share one conversion's memory
// limit: one that does not fit waits for room.

#include "jobs/BatchPlan.h"
#include "jobs/JobSettings.h"

#include <atomic>
#include <cstddef>
#include <functional>

namespace varnelio {

// Given each job's result, one call at a time (from any of the threads), in the order they end.
using JobRecorder = std::function<void(std::size_t job, BatchResult result)>;
// Makes a job's result; by default ConvertJob with the settings.
using JobConverter = std::function<BatchResult(const BatchJob& job, int threads)>;

// A dry run opens no photo, so it has no estimate to gate.
enum class PlanRun { Convert, DryRun };

// `threads`: how many in all, 0 for one per processor the process may use (UsableCpus.h). Once
// `stop` is set no further photo is started; those under way end and are recorded, the others are
// not. A photo whose estimate exceeds the memory the process is granted fails (MemoryBudget.h).
void RunPlan(const BatchPlan& plan, const JobSettings& settings, int threads, const JobRecorder& record,
             const std::atomic<bool>& stop, const JobConverter& convert = {}, PlanRun run = PlanRun::Convert);

} // namespace varnelio
