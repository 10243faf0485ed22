/*
 * Runs the groups of a plan on several threads, the calling one included, and hands each finished
 * job's result to the recorder under its index in the plan. Threads draw groups from a shared
 * counter, largest first, so results arrive in order of completion. The jobs of one group run in
 * sequence on one thread, which lets the first to hold an output name be remembered without a
 * lock. Memory for concurrent photos is shared out by one gate, and a mutex lets one recorder call
 * run at a time.
 */
#include "jobs/JobRunner.h"

#include "jobs/JobConversion.h"
#include "jobs/MemoryBudget.h"
#include "jobs/MemoryGate.h"
#include "jobs/PhotoMemory.h"
#include "platform/core/FloatingPointModes.h"
#include "platform/core/UsableCpus.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace varnelio {

namespace {

// The photo given again is converted once: the later mention is skipped. Another photo of the
// same output name has none: it fails.
BatchResult OutputTaken(const BatchJob& job, const BatchJob& taker) {
    BatchResult result;
    // An identity of 0 matches nothing, not even another 0: such photos count as different ones
    // and the later fails.
    if (job.identity != 0 && job.identity == taker.identity) {
        result.status = BatchStatus::Skipped;
        result.message = job.Output() + " est déjà la version web de " + taker.photo;
    } else {
        result.message = job.Output() + " est déjà le nom de la version web de " + taker.photo +
                         " : deux photos de cette exécution mènent à ce nom";
    }
    return result;
}

// A group weighs what its first job's photo weighs, so no group may be empty. Equal weights keep
// the plan's order.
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

void RunPlan(const BatchPlan& plan, const JobSettings& settings, int threads, const JobRecorder& record,
             const std::atomic<bool>& stop, const JobConverter& convert, PlanRun run) {
    if (threads <= 0) {
        threads = UsableCpuCount();
    }
    const int workers = std::min(threads, std::max(static_cast<int>(plan.groups.size()), 1));
    // With 8 threads and 3 groups, 3 workers get 8 / 3 = 2 threads per photo; with 20 groups, 8
    // workers get 1 each. An empty plan still counts one worker, so the division is never by zero.
    const int threadsPerPhoto = std::max(1, threads / workers);
    const MemoryBudget budget = ConversionMemoryBudget();
    MemoryGate gate(budget.bytes);
    std::mutex recording;

    const auto result = [&](const BatchJob& job) {
        return convert ? convert(job, threadsPerPhoto) : ConvertJob(job, settings, threadsPerPhoto);
    };
    const auto resultWithinMemory = [&](const BatchJob& job) {
        // Conversion workers gate their photos themselves, from the estimate the worker reads.
        if (run == PlanRun::DryRun || (workers == 1 && !budget.grantedLimit) || !job.skipReason.empty() ||
            !job.failure.empty() || settings.workers != nullptr) {
            return result(job);
        }
        const std::int64_t estimate = EstimatePhotoMemory(job, settings);
        if (budget.Refuses(estimate)) {
            BatchResult refused;
            refused.message = budget.RefusalText(estimate);
            return refused;
        }
        // The lease needs a name to live until the conversion has returned; a temporary would give
        // its room back before the work began.
        const MemoryGate::Lease lease = gate.Acquire(estimate);
        return result(job);
    };
    const auto runGroup = [&](const std::vector<int>& group) {
        // Stays null while jobs fail, leaving the name to the next one: if the first fails and the
        // second converts, the third is answered by OutputTaken with the second as taker.
        const BatchJob* taker = nullptr;
        for (const int i : group) {
            // Looked at between jobs: a conversion under way is finished and recorded, while jobs
            // not yet begun get no record.
            if (stop) {
                return;
            }
            const BatchJob& job = plan.jobs[static_cast<std::size_t>(i)];
            BatchResult done = taker != nullptr ? OutputTaken(job, *taker) : resultWithinMemory(job);
            // A photo skipped because its output is there holds the name as well as one converted; a
            // name that is one of the photos is no one's.
            if (taker == nullptr && done.status != BatchStatus::Failed && !job.outputIsAPhoto) {
                taker = &job;
            }
            const std::lock_guard lock(recording);
            record(static_cast<std::size_t>(i), std::move(done));
        }
    };

    const std::vector<std::size_t> order = LargestFirst(plan);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t n = next++; n < order.size() && !stop; n = next++) {
            runGroup(plan.groups[order[n]]);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < workers; ++t) {
        // A new thread's floating-point modes are the system's (Windows: 53-bit x87 precision).
        pool.emplace_back([&work] {
            UseExactFloatingPointModes();
            work();
        });
    }
    work();
    // The threads use this function's locals by reference, so all must end before it returns.
    for (std::thread& thread : pool) {
        thread.join();
    }
}

} // namespace varnelio
