#include "TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <time.h>

namespace varnelio {

namespace {

// A temporary file the signal handler may have to remove. The handler runs on any thread, at
// any moment, and may only use atomics and async-signal-safe calls: hence fixed slots, each
// owned by one writer from kFree to kLive and back, or taken over by the handler (kReaped).
constexpr int kFree = 0;
constexpr int kFilling = 1;
constexpr int kLive = 2;
constexpr int kReaped = 3;

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};

// More than the batch ever writes at once; past that, a writer waits for a free slot.
constexpr int kSlots = 512;
Slot slots[kSlots];

std::atomic<bool> exiting{false};
std::atomic<int> sectionsOpen{0};

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int signal) {
    exiting.store(true);
    // A section in progress ends soon (its thread has these signals blocked, so it is not this
    // one); no new one starts.
    const timespec pause{0, 1000000};
    while (sectionsOpen.load() > 0) {
        nanosleep(&pause, nullptr);
    }
    for (Slot& slot : slots) {
        int expected = kLive;
        if (slot.state.compare_exchange_strong(expected, kReaped)) {
            unlinkat(slot.folder, slot.name, 0);
        }
    }
    _exit(128 + signal);
}

// The program is ending on another thread; this one must not touch what the handler uses.
[[noreturn]] void WaitForTheEnd() {
    for (;;) {
        pause();
    }
}

sigset_t CleanedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kCleanedSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

void InstallTemporaryFileCleanup() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_mask = CleanedSignals();
    for (const int signal : kCleanedSignals) {
        struct sigaction former {};
        if (sigaction(signal, nullptr, &former) == 0 && former.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}

SignalSafeSection::SignalSafeSection() {
    const sigset_t blocked = CleanedSignals();
    pthread_sigmask(SIG_BLOCK, &blocked, &former_);
    sectionsOpen.fetch_add(1);
    if (exiting.load()) {
        sectionsOpen.fetch_sub(1);
        WaitForTheEnd();
    }
}

SignalSafeSection::~SignalSafeSection() {
    sectionsOpen.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &former_, nullptr);
}

TemporaryFile::TemporaryFile(int folder, const char* name, mode_t mode) : folder_(folder) {
    const std::size_t length = std::strlen(name);
    if (length > NAME_MAX) {
        errno = ENAMETOOLONG;
        return;
    }
    const SignalSafeSection section;
    // The file is registered before it exists, so that no signal finds it unregistered.
    int slot = -1;
    while (slot < 0) {
        for (int i = 0; i < kSlots && slot < 0; ++i) {
            int expected = kFree;
            if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
                slot = i;
            }
        }
        if (slot < 0) {
            std::this_thread::yield();
        }
    }
    Slot& entry = slots[slot];
    entry.folder = folder;
    std::memcpy(entry.name, name, length + 1);
    entry.state.store(kLive);
    fd_.Reset(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd_) {
        const int error = errno;
        entry.state.store(kFree);
        errno = error;
        return;
    }
    slot_ = slot;
}

TemporaryFile::~TemporaryFile() {
    if (slot_ >= 0) {
        fd_.Reset();
        ::unlinkat(folder_, Name(), 0);
        Release();
    }
}

const char* TemporaryFile::Name() const {
    return slots[slot_].name;
}

void TemporaryFile::Keep() {
    Release();
}

void TemporaryFile::Release() {
    int expected = kLive;
    if (!slots[slot_].state.compare_exchange_strong(expected, kFree)) {
        WaitForTheEnd();
    }
    slot_ = -1;
}

} // namespace varnelio
