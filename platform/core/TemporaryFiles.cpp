#include "platform/core/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

constexpr int kSlots = kTemporaryFileSlots;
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
    if (!fd_ || !Lock(folder, name)) {
        // Not ours to remove: the name was never created, or a clean-up is removing it.
        const int error = fd_ ? EEXIST : errno;
        fd_.Reset();
        lock_.Reset();
        entry.state.store(kFree);
        errno = error;
        return;
    }
    slot_ = slot;
}

// Between the creation and the lock a clean-up may have found the file unlocked: then it is
// removing it, or has removed it already.
bool TemporaryFile::Lock(int folder, const char* name) {
    lock_.Reset(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
    if (!lock_) {
        return false;
    }
    if (::flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0) {
        // A file system without locks: nothing can tell it from a leftover, nor remove it.
        return errno != EWOULDBLOCK;
    }
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd_.Get(), &opened) == 0 && opened.st_nlink > 0 &&
           ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
           named.st_dev == opened.st_dev;
}

TemporaryFile::~TemporaryFile() {
    if (slot_ >= 0) {
        fd_.Reset();
        ::unlinkat(folder_, Name(), 0);
        Release();
    }
}

const char* TemporaryFile::Name() const {
    return slot_ >= 0 ? slots[slot_].name : "";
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
    lock_.Reset();
}

bool RemoveStaleTemporaryFile(int folder, const char* name) {
    const UniqueFd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
        ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    // The name may have gone to another file since it was opened.
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != opened.st_ino ||
        named.st_dev != opened.st_dev) {
        return false;
    }
    return ::unlinkat(folder, name, 0) == 0;
}

} // namespace varnelio
