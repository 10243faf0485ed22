#include "platform/core/TemporaryFiles.h"

#include "platform/core/windows/PosixCalls.h"
#include "platform/core/windows/WideText.h"
#include "platform/core/windows/WindowsFiles.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace varnelio {

namespace {

// A temporary file is removal-pending from its creation until it takes its name, so that the
// system removes it when its handle closes, whatever ends the program (Ctrl+C, the task manager,
// a crash); only a power cut can leave one. Held without sharing its removal, it is also locked
// against another run's clean-up. Slots give the names a home for Name().
constexpr int kFree = 0;
constexpr int kLive = 1;

struct Slot {
    std::atomic<int> state{kFree};
    char name[1024] = {};
};

Slot slots[kTemporaryFileSlots];

bool SetRemovalPending(HANDLE handle, bool pending) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = pending ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

} // namespace

void InstallTemporaryFileCleanup() {
    // Nothing to install: the system removes what the program leaves, see above.
}

SignalSafeSection::SignalSafeSection() : former_() {}

SignalSafeSection::~SignalSafeSection() = default;

TemporaryFile::TemporaryFile(int folder, const char* name, mode_t) : folder_(folder) {
    const std::size_t length = std::strlen(name);
    if (length >= sizeof slots[0].name) {
        errno = ENAMETOOLONG;
        return;
    }
    const HandleRequest request{GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, FILE_CREATE,
                                FILE_NON_DIRECTORY_FILE};
    HANDLE handle = OpenHandleAt(folder, name, request);
    if (handle == nullptr) {
        return;
    }
    if (!SetRemovalPending(handle, true)) {
        const int error = ErrnoOf(GetLastError());
        CloseHandle(handle);
        // Removes it the plain way, since it was never pending.
        unlinkat(folder, name, 0);
        errno = error;
        return;
    }
    const int fd = DescriptorOfHandle(handle);
    if (fd < 0) {
        return;
    }
    fd_.Reset(fd);
    int slot = -1;
    while (slot < 0) {
        for (int i = 0; i < kTemporaryFileSlots && slot < 0; ++i) {
            int expected = kFree;
            if (slots[i].state.compare_exchange_strong(expected, kLive)) {
                slot = i;
            }
        }
        if (slot < 0) {
            std::this_thread::yield();
        }
    }
    std::memcpy(slots[slot].name, name, length + 1);
    slot_ = slot;
}

TemporaryFile::~TemporaryFile() {
    if (slot_ >= 0) {
        // Still pending: closing removes it.
        fd_.Reset();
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
    slots[slot_].state.store(kFree);
    slot_ = -1;
}

bool TemporaryFile::Lock(int, const char*) {
    return true;
}

bool RemoveStaleTemporaryFile(int folder, const char* name) {
    // A writer's own file cannot be opened for removal: it shares no removal.
    const HandleRequest request{DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                                FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT};
    HANDLE handle = OpenHandleAt(folder, name, request);
    if (handle == nullptr) {
        return false;
    }
    const bool removed = !IsLinkHandle(handle) && SetRemovalPending(handle, true);
    CloseHandle(handle);
    return removed;
}

// Windows only: the writer's last step, once the file is whole and on disk.
bool KeepTemporaryFile(int fd) {
    return SetRemovalPending(reinterpret_cast<HANDLE>(HandleOfDescriptor(fd)), false);
}

} // namespace varnelio
