#include "BatchRunner.h"

#include "BatchPlan.h"
#include "ConversionMemory.h"
#include "Leftovers.h"
#include "MemoryGate.h"
#include "PhotoMemory.h"
#include "PhotoWalk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace varnelio {

namespace {

BatchResult OutputTaken(const BatchJob& job, const BatchJob& taker) {
    BatchResult result;
    result.status = BatchStatus::Skipped;
    result.message = job.output + " est déjà la version web de " + taker.photo;
    return result;
}

// Largest photos first, so that the last to finish are small ones and no thread waits long for a
// big one at the end; the lines still come out in the order given.
std::vector<std::size_t> LargestFirst(const BatchPlan& plan) {
    std::vector<std::size_t> order(plan.groups.size());
    for (std::size_t g = 0; g < order.size(); ++g) {
        order[g] = g;
    }
    const auto bytes = [&](std::size_t g) {
        return plan.jobs[static_cast<std::size_t>(plan.groups[g].front())].photoBytes;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return bytes(a) > bytes(b); });
    return order;
}

} // namespace

BatchCounts RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& progress,
                     bool showProgress) {
    const BatchPlan plan = PlanBatch(
        options, CollectPhotos(options.photos, options.recursive, options.suffix, options.outputDir));
    const std::vector<BatchJob>& jobs = plan.jobs;
    RemoveLeftovers(jobs);
    const int total = static_cast<int>(jobs.size());
    showProgress = showProgress && total > 1;
    const int threads =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Threads go to photos first; a photo left with a spare thread decodes on one and resamples
    // on the other.
    const int workers = std::min(threads, std::max(static_cast<int>(plan.groups.size()), 1));
    const int threadsPerPhoto = std::max(1, threads / workers);
    const auto start = std::chrono::steady_clock::now();
    // Photos side by side share one conversion's memory limit.
    MemoryGate gate(kConversionMemoryLimit);
    // Set once the results can no longer be written: no photo is started after that.
    std::atomic<bool> stopped{false};

    std::vector<std::optional<BatchResult>> results(jobs.size());
    std::mutex mutex;
    int printed = 0;
    int finished = 0;
    BatchCounts counts;

    // Prints every result that is ready, in input order; called with the mutex held.
    const auto flush = [&] {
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

    const auto convert = [&](const BatchJob& job) {
        if (workers == 1 || !job.skipReason.empty() || !job.failure.empty()) {
            return ConvertPhoto(job, options, threadsPerPhoto);
        }
        const MemoryGate::Lease lease = gate.Acquire(EstimatePhotoMemory(job, options));
        return ConvertPhoto(job, options, threadsPerPhoto);
    };

    // The photos of one output in turn, until one is converted: it takes the output.
    const auto runGroup = [&](const std::vector<int>& group) {
        const BatchJob* taker = nullptr;
        for (const int i : group) {
            if (stopped) {
                return;
            }
            const BatchJob& job = jobs[static_cast<std::size_t>(i)];
            BatchResult result = taker != nullptr ? OutputTaken(job, *taker) : convert(job);
            if (result.status == BatchStatus::Converted) {
                taker = &job;
            }
            const std::lock_guard lock(mutex);
            results[static_cast<std::size_t>(i)] = std::move(result);
            ++finished;
            flush();
        }
    };

    const std::vector<std::size_t> order = LargestFirst(plan);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t n = next++; n < order.size() && !stopped; n = next++) {
            runGroup(plan.groups[order[n]]);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < workers; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (showProgress) {
        progress << "\r\033[K" << std::flush;
    }
    out << SummaryText(counts);
    return counts;
}

} // namespace varnelio
