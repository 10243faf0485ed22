#pragma once
// Temporary files that never outlive the program, even when SIGINT, SIGTERM or SIGHUP ends it
// in the middle of a write.
//
//   InstallTemporaryFileCleanup();   // once, in main
//   TemporaryFile temp(folderFd, "a_web.jpg.0123456789ab.tmp", 0666);
//   if (!temp) { /* errno says why */ }
//   write(temp.Descriptor(), ...); temp.CloseDescriptor();
//   if (renameat(folderFd, temp.Name(), folderFd, "a_web.jpg") == 0) temp.Keep();
//   // otherwise the destructor removes it
//
// With the clean-up installed, those signals remove every temporary file in flight and end the
// program with status 128 + the signal's number (130, 143, 129); a signal that was ignored when
// the program started (nohup) stays ignored. A step that a signal must not cut in half runs
// inside a SignalSafeSection: the handler waits for it to end.
//
// A temporary file is locked (flock) for its whole life, so that a later run can tell the files
// left by a killed program (kill -9, a power cut) from those another running program is writing:
//
//   if (IsTemporaryFileName(name)) RemoveStaleTemporaryFile(folderFd, name);

#include "platform/core/UniqueFd.h"

#include <signal.h>
#include <string_view>
#include <sys/types.h>

namespace varnelio {

// At most this many temporary files exist at once; a writer past that waits for one to go. The
// batch never runs more writers than this (its --jobs has a lower cap).
inline constexpr int kTemporaryFileSlots = 512;

void InstallTemporaryFileCleanup();

// "<name>.<12 hex digits>.tmp", as the files written through a temporary file name them.
bool IsTemporaryFileName(std::string_view name);

// Removes the folder's file of that name when it is a regular file of ours that no program holds
// locked; whether it was removed.
bool RemoveStaleTemporaryFile(int folder, const char* name);

class TemporaryFile {
public:
    // Creates `name` (exclusively, for writing) in the folder, which must stay open as long as
    // this object lives, and locks it. On failure the object is empty and errno tells why (EEXIST
    // also when a clean-up took the name at that moment: try another).
    TemporaryFile(int folder, const char* name, mode_t mode);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    explicit operator bool() const { return slot_ >= 0; }
    int Descriptor() const { return fd_.Get(); }
    // "" for an empty object.
    const char* Name() const;
    bool CloseDescriptor() { return fd_.Close(); }
    // The file has taken another name: nothing is left to remove.
    void Keep();

private:
    bool Lock(int folder, const char* name);
    void Release();

    int folder_;
    int slot_ = -1;
    UniqueFd fd_;
    UniqueFd lock_; // holds the lock once the descriptor above is closed, until the file goes
};

class SignalSafeSection {
public:
    SignalSafeSection();
    SignalSafeSection(const SignalSafeSection&) = delete;
    SignalSafeSection& operator=(const SignalSafeSection&) = delete;
    ~SignalSafeSection();

private:
    sigset_t former_;
};

} // namespace varnelio
