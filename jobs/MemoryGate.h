#pragma once
// Lets photos convert side by side only while their estimated memory fits in one budget
// together; a photo whose estimate alone exceeds it waits until it can run alone.
//
//   MemoryGate gate(kConversionMemoryLimit);
//   {
//       MemoryGate::Lease lease = gate.Acquire(estimate);   // waits for room
//       ConvertPhoto(...);
//   }                                                        // room given back

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace varnelio {

class MemoryGate {
public:
    explicit MemoryGate(std::int64_t budget) : budget_(budget) {}

    class Lease {
    public:
        Lease(MemoryGate& gate, std::int64_t bytes) : gate_(gate), bytes_(bytes) {}
        Lease(Lease&& other) noexcept : gate_(other.gate_), bytes_(std::exchange(other.bytes_, 0)) {}
        ~Lease() { gate_.Release(bytes_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        MemoryGate& gate_;
        std::int64_t bytes_;
    };

    [[nodiscard]] Lease Acquire(std::int64_t bytes);
    // The lease when there is room for it now and no one waits, without waiting; nullopt
    // otherwise.
    [[nodiscard]] std::optional<Lease> TryAcquire(std::int64_t bytes);

    // How many Acquire calls are waiting (for tests).
    int Waiting() const;

private:
    void Release(std::int64_t bytes);

    const std::int64_t budget_;
    std::int64_t used_ = 0;
    int waiting_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
};

} // namespace varnelio
