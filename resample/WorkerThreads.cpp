/*
 * Splits a range into bands and runs them on new threads plus the calling one. The caller keeps
 * the first band and takes over those whose thread could not start, then joins the pool. Failures
 * from either side meet in one mutex-guarded slot, which is rethrown last.
 */
#include "resample/WorkerThreads.h"

#include "platform/core/FloatingPointModes.h"
#include "resample/TapLists.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace varnelio {

namespace {

std::atomic<int> startFailures{0};
std::atomic<int> workFailures{0};

bool TakeOne(std::atomic<int>& failures) {
    int left = failures.load();
    // A failed exchange reloads left, so concurrent callers never take the count below zero.
    while (left > 0 && !failures.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

} // namespace

std::thread StartWorker(std::function<void()> work, std::function<void(std::exception_ptr)> failed) {
    if (TakeOne(startFailures)) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    // Claimed on the calling thread, so injected failures follow the order of the StartWorker
    // calls; a refused start uses none up.
    const bool fail = TakeOne(workFailures);
    return std::thread([work = std::move(work), failed = std::move(failed), fail] {
        try {
            if (fail) {
                throw std::bad_alloc();
            }
            // A new thread's modes are the system's (Windows: 53-bit x87 precision).
            UseExactFloatingPointModes();
            // Inside the try, so a refusal of the floating-point modes also reaches failed()
            // instead of ending the process.
            RequireExactArithmetic();
            work();
        } catch (...) {
            failed(std::current_exception());
        }
    });
}

void FailWorkerStartsForTest(int count) {
    startFailures = count;
}

void FailWorkersForTest(int count) {
    workFailures = count;
}

void RunInBands(int count, int threads, int grain, const std::function<void(int, int)>& body) {
    if (threads <= 1 || count <= grain) {
        body(0, count);
        return;
    }
    // Rounds the even share up to a whole number of grains: 100 items, 3 threads and grain 8 give
    // 34, then 40, so the bands are 0-40, 40-80 and 80-100.
    const int band = ((count + threads - 1) / threads + grain - 1) / grain * grain;
    std::mutex mutex;
    std::exception_ptr failure;
    const auto fail = [&](std::exception_ptr e) {
        const std::lock_guard lock(mutex);
        if (!failure) {
            failure = std::move(e);
        }
    };
    // Room for every band up front: a thread that has started must reach the pool.
    std::vector<std::thread> pool;
    std::vector<std::pair<int, int>> mine = {{0, std::min(count, band)}};
    pool.reserve(static_cast<std::size_t>(threads));
    // Keeps emplace_back in the catch below from allocating; an exception there would destroy
    // joinable threads and terminate.
    mine.reserve(static_cast<std::size_t>(threads));
    for (int begin = band; begin < count; begin += band) {
        const int end = std::min(count, begin + band);
        try {
            pool.push_back(StartWorker([&body, begin, end] { body(begin, end); }, fail));
        } catch (...) {
            mine.emplace_back(begin, end);
        }
    }
    // An exception must wait here until the joins, since the workers still refer to body, mutex
    // and failure.
    try {
        for (const auto& [begin, end] : mine) {
            body(begin, end);
        }
    } catch (...) {
        fail(std::current_exception());
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace varnelio
