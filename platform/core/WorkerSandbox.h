#pragma once
// What a worker process (WorkerProcess.h) may still do once it holds everything it needs: read and
// write the descriptors it has, map memory, start threads. It opens nothing by its path, makes no
// socket or connection, starts no program or process, watches no other process, changes no file
// by its name, and cannot change another process's limits; trying any of these ends
// it at once (SIGSYS). On Linux: no new privileges, then a seccomp filter.
//
//   OpenEveryLibrary();          // dlopen needs to open files: before, never after
//   SealWorkerProcess();         // Exception when the system refuses
//
// Where the system has no such filter, nothing is sealed (WorkerSealed() says so).

#include <string>

namespace varnelio {

void SealWorkerProcess();

// Whether this process was sealed: a library not opened by then cannot be any more.
bool WorkerSealed();

// For tests: what a library gone wrong might do, done by the calling process: "open" (a file by its
// name), "socket", "crash", "abort", "kill" (itself), "exit", "allocate" (until memory runs out).
void MisbehaveForTest(const std::string& what);

// The signal a sealed worker is ended by when it tries what it may not.
inline constexpr int kSandboxSignal = 31; // SIGSYS

} // namespace varnelio
