/*
 * Checks that RunInBands splits [0, count) into bands that cover it exactly once, and that a
 * failure in any band comes back to the caller as an exception. The ForTest switches make thread
 * starts or started work fail; they stay set between calls, so each test puts them back to 0.
 */
#include "resample/WorkerThreads.h"

#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace varnelio {
namespace {

// Every index of [0, count) covered by exactly one band, whatever thread ran it.
std::vector<int> Coverage(int count, int threads, int grain) {
    std::vector<int> covered(static_cast<std::size_t>(count), 0);
    std::mutex mutex;
    RunInBands(count, threads, grain, [&](int begin, int end) {
        // Bands run at the same time and share the vector and the lock's scope covers the whole
        // band.
        const std::lock_guard lock(mutex);
        for (int i = begin; i < end; ++i) {
            ++covered[static_cast<std::size_t>(i)];
        }
    });
    return covered;
}

TEST(RunInBands, CoversEveryIndexOnceEvenWhenThreadsCannotStart) {
    const struct {
        // Includes more threads than indices (7 in 8) and more failed starts than threads (9
        // against 3).
        int count, threads, grain, failedStarts;
    } cases[] = {{10, 3, 1, 0}, {100, 4, 8, 0}, {7, 8, 1, 0}, {100, 4, 8, 2}, {33, 2, 1, 1}, {50, 3, 4, 9}};
    for (const auto& c : cases) {
        FailWorkerStartsForTest(c.failedStarts);
        const std::vector<int> covered = Coverage(c.count, c.threads, c.grain);
        FailWorkerStartsForTest(0);
        EXPECT_EQ(covered, std::vector<int>(static_cast<std::size_t>(c.count), 1))
            << c.count << " in " << c.threads << " bands, " << c.failedStarts << " failed starts";
    }
}

TEST(RunInBands, AFailureOnAnyThreadReachesTheCallerAfterEveryBand) {
    // Four bands of 25 begin at these indices, so each round fails a different band and the other
    // three must still finish.
    for (int failing : {0, 25, 50, 75}) {
        std::mutex mutex;
        int bandsDone = 0;
        const auto body = [&](int begin, int end) {
            if (begin <= failing && failing < end) {
                throw std::bad_alloc();
            }
            const std::lock_guard lock(mutex);
            ++bandsDone;
        };
        EXPECT_THROW(RunInBands(100, 4, 1, body), std::bad_alloc) << "band of " << failing;
        EXPECT_EQ(bandsDone, 3) << "band of " << failing;
    }
}

TEST(RunInBands, WorkThatFailsOnAStartedThreadReachesTheCaller) {
    FailWorkersForTest(1);
    // The body does nothing, so the exception can only come from the switch.
    EXPECT_THROW(RunInBands(100, 2, 1, [](int, int) {}), std::bad_alloc);
    FailWorkersForTest(0);
}

} // namespace
} // namespace varnelio
