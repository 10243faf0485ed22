#include "BatchRunner.h"

#include "BatchJobs.h"
#include "BatchReporter.h"
#include "BatchShard.h"
#include "Exceptions.h"
#include "FreedMemory.h"
#include "JobRunner.h"
#include "Leftovers.h"
#include "UsableCpus.h"

#include <atomic>
#include <chrono>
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
               (::stat(job.photo.c_str(), &info) == 0 && S_ISREG(info.st_mode))) {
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
    return RunBatch(options,
                    CollectPhotos(options.photos, options.recursive, options.suffix, options.outputDir), out,
                    err, showProgress);
}

BatchCounts RunBatch(const BatchOptions& options, std::vector<BatchInput> inputs, std::ostream& out,
                     std::ostream& err, bool showProgress) {
    const auto start = std::chrono::steady_clock::now();
    const PhotoFinishing finishing(options.photo);
    const JobSettings settings = BatchJobSettings(options, finishing);
    const BatchPlan plan = TakeShare(PlanBatch(settings, std::move(inputs)), options.shard);
    const std::vector<BatchJob>& jobs = plan.jobs;
    if (!options.dryRun) {
        RemoveLeftovers(jobs);
    }
    const int total = static_cast<int>(jobs.size());
    showProgress = showProgress && total > 1;
    BatchReporter reporter(options, out, err);
    // Set once the results can no longer be written: no photo is started after that.
    std::atomic<bool> stopped{false};

    // Results that came before those of earlier photos, until these come.
    std::unordered_map<std::size_t, BatchResult> waiting;
    int printed = 0;
    int finished = 0;
    BatchCounts counts;

    // Prints every result that is ready, in input order; results come one at a time.
    const auto record = [&](std::size_t job, BatchResult result) {
        waiting.emplace(job, std::move(result));
        ++finished;
        if (showProgress) {
            err << "\r\033[K";
        }
        for (auto next = waiting.find(static_cast<std::size_t>(printed)); next != waiting.end();
             next = waiting.find(static_cast<std::size_t>(printed))) {
            const BatchResult& r = next->second;
            reporter.Photo(jobs[static_cast<std::size_t>(printed)], r);
            counts.Add(r);
            waiting.erase(next);
            ++printed;
        }
        if (!reporter.Flush()) {
            stopped = true;
        }
        if (showProgress && finished < total) {
            err << ProgressText(finished, total, MillisecondsSince(start) / 1000) << std::flush;
        }
    };
    const auto convert = [&](const BatchJob& job, int threads) {
        if (options.dryRun) {
            return PlannedResult(job);
        }
        const auto begin = std::chrono::steady_clock::now();
        BatchResult result = ConvertPhoto(job, settings, threads);
        result.milliseconds = MillisecondsSince(begin);
        return result;
    };
    if (!options.dryRun) {
        // Each photo takes and frees blocks of the same sizes as the one before: fresh pages for
        // them cost a fifth of a folder of camera photos' time.
        KeepFreedMemoryForReuse();
    }
    // A dry run opens no photo: one thread says what the others would convert.
    const int threads = options.jobs > 0 ? options.jobs : UsableCpuCount();
    RunPlan(plan, settings, options.dryRun ? 1 : threads, record, stopped, convert,
            options.dryRun ? PlanRun::DryRun : PlanRun::Convert);

    if (showProgress) {
        err << "\r\033[K" << std::flush;
    }
    reporter.Summary(counts, threads, MillisecondsSince(start));
    reporter.Flush();
    return counts;
}

} // namespace varnelio
