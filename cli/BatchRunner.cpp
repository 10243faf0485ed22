#include "BatchRunner.h"

#include "BatchJobs.h"
#include "JobRunner.h"
#include "Leftovers.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

namespace varnelio {

BatchCounts RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& progress,
                     bool showProgress) {
    const PhotoFinishing finishing(options.photo);
    const JobSettings settings = BatchJobSettings(options, finishing);
    const BatchPlan plan = PlanBatch(settings, CollectPhotos(options.photos, options.recursive, settings));
    const std::vector<BatchJob>& jobs = plan.jobs;
    RemoveLeftovers(jobs);
    const int total = static_cast<int>(jobs.size());
    showProgress = showProgress && total > 1;
    const auto start = std::chrono::steady_clock::now();
    // Set once the results can no longer be written: no photo is started after that.
    std::atomic<bool> stopped{false};

    std::vector<std::optional<BatchResult>> results(jobs.size());
    int printed = 0;
    int finished = 0;
    BatchCounts counts;

    // Prints every result that is ready, in input order; results come one at a time.
    const auto record = [&](std::size_t job, BatchResult result) {
        results[job] = std::move(result);
        ++finished;
        if (showProgress) {
            progress << "\r\033[K";
        }
        while (printed < total && results[static_cast<std::size_t>(printed)]) {
            const BatchResult& r = *results[static_cast<std::size_t>(printed)];
            out << ResultText(jobs[static_cast<std::size_t>(printed)], r);
            counts.converted += r.status == BatchStatus::Converted;
            counts.skipped += r.status == BatchStatus::Skipped;
            counts.failed += r.status == BatchStatus::Failed;
            ++printed;
        }
        out.flush();
        if (!out) {
            stopped = true;
        }
        if (showProgress && finished < total) {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            progress << ProgressText(finished, total, elapsed.count()) << std::flush;
        }
    };
    RunPlan(plan, settings, options.jobs, record, stopped);

    if (showProgress) {
        progress << "\r\033[K" << std::flush;
    }
    out << SummaryText(counts);
    return counts;
}

} // namespace varnelio
