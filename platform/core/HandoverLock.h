#pragma once
// A mutex and a condition variable for threads that hand work to each other many times a second,
// with the interface of std::mutex and std::condition_variable (std::unique_lock, std::lock_guard).
//
//   HandoverMutex mutex;
//   HandoverCondition changed;
//   std::unique_lock lock(mutex);
//   changed.wait(lock, [&] { return ready; });
//
// On Windows they are the system's slim lock and condition variable: MinGW's std ones wait and wake
// through kernel semaphores and events, each a round trip to the Wine server (tens of
// microseconds), where the system's wait on an address within the process.

#include <mutex>
#if !defined(_WIN32)
#include <condition_variable>
#endif

namespace varnelio {

#if defined(_WIN32)

class HandoverMutex {
public:
    HandoverMutex() = default;
    HandoverMutex(const HandoverMutex&) = delete;
    HandoverMutex& operator=(const HandoverMutex&) = delete;
    void lock();
    void unlock();
    bool try_lock();

private:
    friend class HandoverCondition;
    void* lock_ = nullptr; // an SRWLOCK, SRWLOCK_INIT being null
};

class HandoverCondition {
public:
    HandoverCondition() = default;
    HandoverCondition(const HandoverCondition&) = delete;
    HandoverCondition& operator=(const HandoverCondition&) = delete;
    void wait(std::unique_lock<HandoverMutex>& lock);
    template <typename Predicate> void wait(std::unique_lock<HandoverMutex>& lock, Predicate ready) {
        while (!ready()) {
            wait(lock);
        }
    }
    void notify_one();
    void notify_all();

private:
    void* condition_ = nullptr; // a CONDITION_VARIABLE, CONDITION_VARIABLE_INIT being null
};

#else

using HandoverMutex = std::mutex;
using HandoverCondition = std::condition_variable;

#endif

} // namespace varnelio
