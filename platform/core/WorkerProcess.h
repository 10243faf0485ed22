#pragma once
// Processes of this program's own that serve it, reached through a WorkerChannel: what one of
// their libraries does to them (a crash, an abort, running out of memory, a kill) ends one alone,
// and the program is told how it ended; it may cap the memory each maps.
//
// The program is started once more, as a prepared process (its main sees kWorkerArgument and
// calls ServeWorkers) that loads what every worker needs, then forks each worker on request: a
// worker costs a fork, not a start.
//
//   WorkerFactory factory(WorkerFactory::ThisProgram());
//   std::vector<std::unique_ptr<WorkerProcess>> workers = factory.Start({}, 8);   // empty: none here
//   WorkerProcess* worker = workers.front().get();
//   worker->Channel().Send(request, fd);
//   worker->LimitAddressSpace(worker->AddressSpace() + allowance);
//   if (!worker->Channel().Receive(max)) { WorkerEnd end = worker->Wait(); ... }
//
// In the program's main:
//   if (IsWorkerStart(argc, argv)) { return ServeWorkers(OpenMoreLibraries, Work); }

#include "platform/core/WorkerChannel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

inline constexpr const char* kWorkerArgument = "--conversion-worker";

// How a worker ended.
struct WorkerEnd {
    bool exited = false; // by itself, with `code`; else by `signal`
    int code = 0;
    int signal = 0;
};

// A signal as the system names it: "SIGSEGV".
std::string SignalName(int signal);

class WorkerFactory;

class WorkerProcess {
public:
    // Kills the worker when it is still there; the prepared process reaps it, unwaited.
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    WorkerChannel& Channel() { return channel_; }

    // The memory the worker maps now, its libraries and heap included; 0 when unknown.
    std::int64_t AddressSpace() const;
    // The worker can never map more than `bytes` in all (an allocation past it fails), whatever
    // it does; below that it may set its own limit (OwnAddressSpace.h). Nothing where the system
    // or the build cannot hold it to that.
    void CapAddressSpace(std::int64_t bytes);

    // After its channel ended: how the worker ended, once it has (one that goes on without its
    // channel is killed after a while).
    WorkerEnd Wait();

private:
    friend class WorkerFactory;
    WorkerProcess(WorkerFactory& factory, int pid, WorkerChannel channel)
        : factory_(factory), pid_(pid), channel_(std::move(channel)) {}

    WorkerFactory& factory_;
    int pid_;
    WorkerChannel channel_;
    bool waited_ = false;
    WorkerEnd end_;
};

class WorkerFactory {
public:
    // `program` is started as the prepared process when the first worker is asked for.
    explicit WorkerFactory(std::string program) : program_(std::move(program)) {}
    // Every worker it started is to be gone by then.
    ~WorkerFactory();
    WorkerFactory(const WorkerFactory&) = delete;
    WorkerFactory& operator=(const WorkerFactory&) = delete;

    // Whether this system has such workers at all: where not, the caller works in its own process.
    static bool Available();
    // The running program's own file.
    static std::string ThisProgram();

    // Starts the prepared process now, without waiting for it to be ready.
    void Prepare();
    // Waits until the prepared process is ready to fork workers (or could not start).
    void AwaitReady();
    // `count` new workers forked in one request, once the prepared process has done what
    // `preparation` asks of it (ServeWorkers): as many as could be started, none when none can be.
    // Any thread may call it.
    std::vector<std::unique_ptr<WorkerProcess>> Start(std::span<const std::uint8_t> preparation, int count);

private:
    friend class WorkerProcess;
    // How the worker of `pid`, which has ended, ended.
    WorkerEnd Reap(int pid);
    // The worker of `pid`, killed, is the prepared process's to reap; no answer is awaited.
    void Forget(int pid);
    bool StartPrepared();
    bool AwaitReadyLocked();

    std::string program_;
    std::mutex mutex_;
    int prepared_ = -1;  // its pid
    bool ready_ = false; // its first word read
    WorkerChannel channel_;
};

// Whether the program was started as the prepared process.
bool IsWorkerStart(int argc, char** argv);

// The prepared process's loop: before each worker it forks it does what the request's preparation
// asks (loads more libraries, say: the workers forked from then on have them), and the worker runs
// `work` with its channel (and ends with its value); returns once the program that started it has
// gone.
int ServeWorkers(const std::function<void(std::span<const std::uint8_t> preparation)>& prepare,
                 const std::function<int(WorkerChannel& channel)>& work);

} // namespace varnelio
