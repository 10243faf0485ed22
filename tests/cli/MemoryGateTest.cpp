#include "MemoryGate.h"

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

} // namespace
} // namespace varnelio
