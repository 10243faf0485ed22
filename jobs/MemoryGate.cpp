#include "jobs/MemoryGate.h"

#include <algorithm>

namespace varnelio {

MemoryGate::Lease MemoryGate::Acquire(std::int64_t bytes) {
    bytes = std::clamp<std::int64_t>(bytes, 0, budget_);
    std::unique_lock lock(mutex_);
    ++waiting_;
    freed_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= budget_; });
    --waiting_;
    used_ += bytes;
    return Lease(*this, bytes);
}

std::optional<MemoryGate::Lease> MemoryGate::TryAcquire(std::int64_t bytes) {
    bytes = std::clamp<std::int64_t>(bytes, 0, budget_);
    {
        const std::lock_guard lock(mutex_);
        // Never before a photo that waits: it would wait for ever behind photos that come later.
        if (waiting_ > 0 || (used_ != 0 && used_ + bytes > budget_)) {
            return std::nullopt;
        }
        used_ += bytes;
    }
    // Made once the lock is let go: the moved-from lease gives back nothing, but takes the lock.
    return std::optional<Lease>(std::in_place, *this, bytes);
}

int MemoryGate::Waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_;
}

void MemoryGate::Release(std::int64_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        used_ -= bytes;
    }
    // Wakes all waiters, since they ask for different amounts and the room may suit just some.
    freed_.notify_all();
}

} // namespace varnelio
