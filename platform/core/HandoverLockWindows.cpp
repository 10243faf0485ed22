/*
 * Implements the lock and the condition on the system's slim ones, each kept in place in a
 * pointer-sized member.
 */
#include "platform/core/HandoverLock.h"

#include <windows.h>

#include <system_error>

namespace varnelio {

namespace {

// The casts below rely on these sizes being equal.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

// By reference, as the system works on the member itself, not on a copy of its value.
PSRWLOCK Srw(void*& lock) {
    return reinterpret_cast<PSRWLOCK>(&lock);
}

} // namespace

void HandoverMutex::lock() {
    AcquireSRWLockExclusive(Srw(lock_));
}

void HandoverMutex::unlock() {
    ReleaseSRWLockExclusive(Srw(lock_));
}

bool HandoverMutex::try_lock() {
    return TryAcquireSRWLockExclusive(Srw(lock_)) != 0;
}

// The caller must hold the lock; it is released during the sleep and held again on return. Wakes
// can be spurious, so the condition must be tested again.
void HandoverCondition::wait(std::unique_lock<HandoverMutex>& lock) {
    if (!SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&condition_),
                                   Srw(lock.mutex()->lock_), INFINITE, 0)) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "SleepConditionVariableSRW");
    }
}

void HandoverCondition::notify_one() {
    WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_));
}

void HandoverCondition::notify_all() {
    WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_));
}

} // namespace varnelio
