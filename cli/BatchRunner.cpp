#include "BatchRunner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace varnelio {

BatchCounts RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& progress,
                     bool showProgress) {
    const std::vector<BatchJob> jobs = PlanBatch(options);
    const int total = static_cast<int>(jobs.size());
    int threads =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Threads go to photos first; a photo left with a spare thread decodes on one and resamples
    // on the other.
    const int workers = std::min(threads, std::max(total, 1));
    const int threadsPerPhoto = std::max(1, threads / workers);

    std::vector<std::optional<BatchResult>> results(jobs.size());
    std::mutex mutex;
    std::atomic<int> next{0};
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
        if (showProgress && finished < total) {
            progress << "[" << finished << "/" << total << "]" << std::flush;
        }
    };

    // Largest files first, so that the last photos to finish are small ones and no thread waits
    // long for a big one at the end; the lines still come out in the order given.
    std::vector<int> order(static_cast<std::size_t>(total));
    std::vector<std::uintmax_t> sizes(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        std::error_code ec;
        order[static_cast<std::size_t>(i)] = i;
        const auto size = std::filesystem::file_size(jobs[static_cast<std::size_t>(i)].photo, ec);
        sizes[static_cast<std::size_t>(i)] = ec ? 0 : size;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sizes[static_cast<std::size_t>(a)] > sizes[static_cast<std::size_t>(b)];
    });

    const auto work = [&] {
        for (int n = next++; n < total; n = next++) {
            const int i = order[static_cast<std::size_t>(n)];
            BatchResult result = ConvertPhoto(jobs[static_cast<std::size_t>(i)], options, threadsPerPhoto);
            const std::lock_guard lock(mutex);
            results[static_cast<std::size_t>(i)] = std::move(result);
            ++finished;
            flush();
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
