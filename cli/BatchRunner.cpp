#include "cli/BatchRunner.h"

#include "cli/BatchInputs.h"
#include "cli/BatchReporter.h"
#include "cli/BatchShard.h"
#include "jobs/BatchPlan.h"
#include "jobs/JobConversion.h"
#include "jobs/JobRunner.h"
#include "jobs/Leftovers.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileStatus.h"
#include "platform/core/FreedMemory.h"
#include "platform/core/UsableCpus.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace varnelio {

namespace {

// What a dry run says of a photo: what the plan decided, and, for a photo named by an argument or
// a list, whether it is a file at all (the plan measured the ones that are not empty). Nothing is
// opened: a photo that a walk found was there a moment ago.
BatchResult PlannedResult(const BatchJob& job) {
    BatchResult result;
    struct stat info {};
    if (!job.failure.empty()) {
        result.message = job.failure;
    } else if (!job.skipReason.empty()) {
        result.status = BatchStatus::Skipped;
        result.message = job.skipReason;
    } else if (job.folder || job.photoBytes > 0 ||
               (PathStatus(job.photo.c_str(), &info) == 0 && S_ISREG(info.st_mode))) {
        result.status = BatchStatus::Planned;
    } else {
        result.message = EFOpenError(job.photo).what();
    }
    return result;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

BatchCounts RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err, bool showProgress) {
    BatchInputs inputs(options);
    return RunBatch(options, inputs, out, err, showProgress);
}

BatchCounts RunBatch(const BatchOptions& options, BatchInputs& inputs, std::ostream& out, std::ostream& err,
                     bool showProgress) {
    const auto start = std::chrono::steady_clock::now();
    // A dry run opens no photo: one thread says what the others would convert.
    const int threads = options.jobs > 0 ? options.jobs : UsableCpuCount();
    BatchPlanner planner(options, BatchPlanShare(options.shard), threads);
    LeftoverCleaner leftovers(options);
    BatchReporter reporter(options, out, err);
    // Set once the results can no longer be written: no photo is started after that.
    std::atomic<bool> stopped{false};
    BatchCounts counts;
    int planned = 0;
    int finished = 0;
    const auto convert = [&](const BatchJob& job, int threads) {
        if (options.dryRun) {
            return PlannedResult(job);
        }
        const auto begin = std::chrono::steady_clock::now();
        BatchResult result = ConvertJob(job, options, threads);
        result.milliseconds = MillisecondsSince(begin);
        return result;
    };
    if (!options.dryRun) {
        // Each photo takes and frees blocks of the same sizes as the one before: fresh pages for
        // them cost a fifth of a folder of camera photos' time.
        KeepFreedMemoryForReuse();
    }

    std::vector<BatchInput> window;
    std::optional<UsageError> listError;
    for (;;) {
        try {
            if (!inputs.Next(window)) {
                break;
            }
        } catch (const UsageError& e) {
            listError = e;
            break;
        }
        const BatchPlan plan = planner.Plan(std::move(window));
        const std::vector<BatchJob>& jobs = plan.jobs;
        if (!options.dryRun) {
            leftovers.RemoveFor(jobs);
        }
        planned += static_cast<int>(jobs.size());
        const bool totalKnown = inputs.Ended();
        const bool progress = showProgress && (planned > 1 || !totalKnown);
        std::vector<int> groupOf(jobs.size());
        for (std::size_t g = 0; g < plan.groups.size(); ++g) {
            for (const int i : plan.groups[g]) {
                groupOf[static_cast<std::size_t>(i)] = static_cast<int>(g);
            }
        }
        std::vector<bool> taken(plan.groups.size(), false);

        // Results that came before those of earlier photos, until these come.
        std::unordered_map<std::size_t, BatchResult> waiting;
        std::size_t printed = 0;
        // Prints every result that is ready, in input order; results come one at a time.
        const auto record = [&](std::size_t job, BatchResult result) {
            if (result.status != BatchStatus::Failed && !jobs[job].outputIsAPhoto) {
                taken[static_cast<std::size_t>(groupOf[job])] = true;
            }
            ++finished;
            if (progress) {
                err << "\r\033[K";
            }
            // In order already, as most results are: printed without waiting.
            if (job == printed) {
                reporter.Photo(jobs[printed], result);
                counts.Add(result);
                ++printed;
            } else {
                waiting.emplace(job, std::move(result));
            }
            for (auto next = waiting.find(printed); next != waiting.end(); next = waiting.find(printed)) {
                const BatchResult& r = next->second;
                reporter.Photo(jobs[printed], r);
                counts.Add(r);
                waiting.erase(next);
                ++printed;
            }
            if (!reporter.Flush()) {
                stopped = true;
            }
            if (progress && (finished < planned || !totalKnown)) {
                err << ProgressText(finished, planned, MillisecondsSince(start) / 1000, totalKnown)
                    << std::flush;
            }
        };
        RunPlan(plan, options, options.dryRun ? 1 : threads, record, stopped, convert,
                options.dryRun ? PlanRun::DryRun : PlanRun::Convert);
        planner.Settle(taken);
        if (stopped) {
            break;
        }
    }

    if (showProgress) {
        err << "\r\033[K" << std::flush;
    }
    reporter.Summary(counts, threads, MillisecondsSince(start));
    reporter.Flush();
    if (listError) {
        throw *listError;
    }
    return counts;
}

} // namespace varnelio
