#include "jobs/MemoryGate.h"
#include "jobs/MemoryBudget.h"
#include "pipeline/ConversionMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace varnelio {
namespace {

// A photo that does not fit beside the ones running waits for them; one larger than the budget
// runs alone rather than never.
TEST(MemoryGate, APhotoThatDoesNotFitWaitsForTheRoom) {
    struct Case {
        std::int64_t held;
        std::int64_t wanted;
        bool waits;
    };
    const Case cases[] = {{6, 4, false}, {6, 5, true}, {0, 50, false}, {1, 50, true}};
    for (const Case& c : cases) {
        MemoryGate gate(10);
        std::atomic<bool> started{false};
        std::thread second;
        {
            const MemoryGate::Lease first = gate.Acquire(c.held);
            second = std::thread([&] {
                const MemoryGate::Lease lease = gate.Acquire(c.wanted);
                started = true;
            });
            if (c.waits) {
                while (gate.Waiting() == 0 && !started) {
                    std::this_thread::yield();
                }
                EXPECT_FALSE(started) << c.held << " + " << c.wanted;
            } else {
                while (!started) {
                    std::this_thread::yield();
                }
            }
        }
        second.join();
        EXPECT_TRUE(started);
    }
}

// The budget is one conversion's limit unless the control groups grant less beyond what the
// process holds; only then is a photo larger than the budget refused rather than run alone.
TEST(MemoryBudget, TheControlGroupsLowerItBeyondWhatTheProcessHolds) {
    constexpr std::int64_t kMiB = 1 << 20;
    const struct {
        std::optional<std::int64_t> limit;
        std::int64_t resident;
        std::int64_t bytes;
        bool refusesABigPhoto;
    } cases[] = {
        {std::nullopt, 30 * kMiB, kConversionMemoryLimit, false},
        {16384 * kMiB, 30 * kMiB, kConversionMemoryLimit, false},
        {kConversionMemoryLimit + 30 * kMiB, 30 * kMiB, kConversionMemoryLimit, false},
        {512 * kMiB, 30 * kMiB, 482 * kMiB, true},
        {20 * kMiB, 30 * kMiB, 0, true},
    };
    for (const auto& c : cases) {
        const MemoryBudget budget = MemoryBudgetWithin(c.limit, c.resident);
        EXPECT_EQ(budget.bytes, c.bytes);
        EXPECT_EQ(budget.Refuses(budget.bytes + 1), c.refusesABigPhoto);
        EXPECT_FALSE(budget.Refuses(budget.bytes));
    }
    EXPECT_EQ(MemoryBudgetWithin(512 * kMiB, 30 * kMiB).RefusalText(600 * kMiB + 1),
              "Photo trop grande pour la mémoire accordée au processus : sa conversion demanderait environ "
              "601 Mo, il en reste 482 (limite de son groupe de contrôle : 512 Mo)");
}

} // namespace
} // namespace varnelio
