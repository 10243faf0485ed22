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

#include "UniqueFd.h"

#include <signal.h>
#include <sys/types.h>

namespace varnelio {

void InstallTemporaryFileCleanup();

class TemporaryFile {
public:
    // Creates `name` (exclusively, for writing) in the folder, which must stay open as long as
    // this object lives. On failure the object is empty and errno tells why.
    TemporaryFile(int folder, const char* name, mode_t mode);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    explicit operator bool() const { return slot_ >= 0; }
    int Descriptor() const { return fd_.Get(); }
    const char* Name() const;
    bool CloseDescriptor() { return fd_.Close(); }
    // The file has taken another name: nothing is left to remove.
    void Keep();

private:
    void Release();

    int folder_;
    int slot_ = -1;
    UniqueFd fd_;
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
