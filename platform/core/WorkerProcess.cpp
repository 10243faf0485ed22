#include "platform/core/WorkerProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varnelio {

namespace {

// Where the prepared process finds its end of its channel.
constexpr int kChannelFd = 3;

// How long a worker whose channel ended may take to end.
constexpr int kEndingMilliseconds = 5000;

// The prepared process's requests: workers, how one ended, or one to reap unasked; and its
// answers, after a first one that says it is ready.
struct Request {
    char kind = 0; // 'S': start `count`; 'R': reap `pid` and answer; 'F': reap `pid`, no answer
    int pid = 0;
    int count = 1;
};
struct Answer {
    int pid = 0; // of the worker started (its channel rides along), or reaped
    WorkerEnd end;
};

// The most workers one request may start.
constexpr int kMaxStartedAtOnce = 256;

template <typename Value> std::span<const std::uint8_t> BytesOf(const Value& value) {
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

template <typename Value> bool Read(const WorkerChannel::Message& message, Value& value) {
    if (message.bytes.size() != sizeof value) {
        return false;
    }
    std::memcpy(&value, message.bytes.data(), sizeof value);
    return true;
}

// A request, then what the prepared process is to do before it starts a worker.
std::vector<std::uint8_t> RequestFor(const Request& request, std::span<const std::uint8_t> preparation) {
    std::vector<std::uint8_t> bytes(sizeof request + preparation.size());
    std::memcpy(bytes.data(), &request, sizeof request);
    std::copy(preparation.begin(), preparation.end(), bytes.begin() + sizeof request);
    return bytes;
}

// The most a preparation may take.
constexpr std::size_t kMaxPreparationBytes = 64 << 10;

// A worker ends with its parent: its channel's other end closes then, however the parent ends,
// and the worker ends too, even in the middle of work a library never finishes.
void EndWithParent(int channel) {
    std::thread([channel] {
        pollfd end{channel, POLLRDHUP, 0};
        for (;;) {
            if (::poll(&end, 1, -1) > 0 && (end.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
                ::_exit(0);
            }
        }
    }).detach();
}

} // namespace

WorkerProcess::~WorkerProcess() {
    channel_.Close();
    if (!waited_) {
        // Waiting here for each worker in turn, through the prepared process, made the end of a
        // run of many workers wait for every one of them.
        ::kill(pid_, SIGKILL);
        factory_.Forget(pid_);
    }
}

std::int64_t WorkerProcess::AddressSpace() const {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", pid_);
    std::FILE* statm = std::fopen(path, "re");
    if (statm == nullptr) {
        return 0;
    }
    long long pages = 0;
    const bool read = std::fscanf(statm, "%lld", &pages) == 1;
    std::fclose(statm);
    return read ? pages * ::sysconf(_SC_PAGESIZE) : 0;
}

void WorkerProcess::CapAddressSpace(std::int64_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory maps far more than any limit a conversion would get.
    (void)bytes;
#else
    if (bytes > 0) {
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        ::prlimit(pid_, RLIMIT_AS, &limit, nullptr);
    }
#endif
}

WorkerEnd WorkerProcess::Wait() {
    if (waited_) {
        return end_;
    }
    // A worker whose channel ended is on its way out; one that closed it and went on is stopped
    // after a while, so that it cannot hold its parent.
    const UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    if (process) {
        pollfd ended{process.Get(), POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&ended, 1, kEndingMilliseconds);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            ::kill(pid_, SIGKILL);
        }
    }
    end_ = factory_.Reap(pid_);
    waited_ = true;
    return end_;
}

WorkerFactory::~WorkerFactory() {
    channel_.Close();
    if (prepared_ > 0) {
        int status = 0;
        while (::waitpid(prepared_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool WorkerFactory::Available() {
    return true;
}

std::string WorkerFactory::ThisProgram() {
    return "/proc/self/exe";
}

bool WorkerFactory::StartPrepared() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    UniqueFd ours(ends[0]);
    UniqueFd theirs(ends[1]);
    // It reads nothing and writes no results of its own: its standard input and output are
    // nothing, so that what a library prints never mixes with the program's results, and so is
    // its error output, where libraries write in English what the program tells in French (an
    // assertion that ends a worker, a decoder's warnings); the sanitizers' reports are kept.
    UniqueFd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    // Both above the places they are put at (a program started with its standard descriptors
    // closed gets them there): one would be overwritten before it is put in place, or keep its
    // close-on-exec flag through a dup2 onto itself.
    for (UniqueFd* fd : {&theirs, &nothing}) {
        if (*fd && fd->Get() <= kChannelFd) {
            *fd = UniqueFd(::fcntl(fd->Get(), F_DUPFD_CLOEXEC, kChannelFd + 1));
        }
    }
    if (!theirs) {
        return false;
    }
    std::string path = program_;
    std::string argument = kWorkerArgument;
    char* const arguments[] = {path.data(), argument.data(), nullptr};
    // Spawned rather than forked: a fork copies the tables of all the program has mapped by then
    // (its lists' tables), which made the prepared process start a millisecond or more later.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    if (nothing) {
        ::posix_spawn_file_actions_adddup2(&actions, nothing.Get(), STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, nothing.Get(), STDOUT_FILENO);
#if !defined(__SANITIZE_ADDRESS__)
        ::posix_spawn_file_actions_adddup2(&actions, nothing.Get(), STDERR_FILENO);
#endif
    }
    ::posix_spawn_file_actions_adddup2(&actions, theirs.Get(), kChannelFd);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, kChannelFd + 1);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return false;
    }
    prepared_ = pid;
    ready_ = false;
    channel_ = WorkerChannel(std::move(ours));
    return true;
}

bool WorkerFactory::AwaitReadyLocked() {
    if (ready_ || !channel_) {
        return ready_;
    }
    if (channel_.Receive(sizeof(Answer))) {
        ready_ = true;
    } else {
        channel_.Close();
        int status = 0;
        ::waitpid(prepared_, &status, 0);
        prepared_ = -1;
    }
    return ready_;
}

void WorkerFactory::AwaitReady() {
    const std::lock_guard lock(mutex_);
    if (!channel_) {
        StartPrepared();
    }
    AwaitReadyLocked();
}

void WorkerFactory::Prepare() {
    const std::lock_guard lock(mutex_);
    if (!channel_) {
        StartPrepared();
    }
}

std::vector<std::unique_ptr<WorkerProcess>> WorkerFactory::Start(std::span<const std::uint8_t> preparation,
                                                                 int count) {
    count = std::clamp(count, 1, kMaxStartedAtOnce);
    const std::lock_guard lock(mutex_);
    std::vector<std::unique_ptr<WorkerProcess>> workers;
    // A prepared process that is gone (it could not start its program) is started again once.
    for (int attempt = 0; attempt < 2 && workers.empty(); ++attempt) {
        if (!channel_ && !StartPrepared()) {
            break;
        }
        if (AwaitReadyLocked() && channel_.Send(RequestFor(Request{'S', 0, count}, preparation))) {
            for (int i = 0; i < count; ++i) {
                std::optional<WorkerChannel::Message> answer = channel_.Receive(sizeof(Answer));
                Answer started;
                if (!answer || !Read(*answer, started) || !answer->descriptor) {
                    break;
                }
                workers.push_back(std::unique_ptr<WorkerProcess>(
                    new WorkerProcess(*this, started.pid, WorkerChannel(std::move(answer->descriptor)))));
            }
            if (static_cast<int>(workers.size()) == count) {
                break;
            }
        }
        channel_.Close();
        int status = 0;
        ::waitpid(prepared_, &status, 0);
        prepared_ = -1;
    }
    return workers;
}

void WorkerFactory::Forget(int pid) {
    const std::lock_guard lock(mutex_);
    channel_.Send(RequestFor(Request{'F', pid}, {}));
}

WorkerEnd WorkerFactory::Reap(int pid) {
    const std::lock_guard lock(mutex_);
    std::optional<WorkerChannel::Message> answer;
    Answer reaped;
    if (channel_.Send(RequestFor(Request{'R', pid}, {})) && (answer = channel_.Receive(sizeof(Answer))) &&
        Read(*answer, reaped)) {
        return reaped.end;
    }
    return {};
}

std::string SignalName(int signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : std::to_string(signal);
}

bool IsWorkerStart(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[1], kWorkerArgument) == 0;
}

int ServeWorkers(const std::function<void(std::span<const std::uint8_t> preparation)>& prepare,
                 const std::function<int(WorkerChannel& channel)>& work) {
    ::fcntl(kChannelFd, F_SETFD, FD_CLOEXEC);
    WorkerChannel parent{UniqueFd(kChannelFd)};
    if (!parent.Send(BytesOf(Answer{}))) {
        return 0;
    }
    // Killed workers nobody waits for, reaped as they end, and at the end (so that the time and
    // memory they took count in the program's own).
    std::vector<pid_t> forgotten;
    for (;;) {
        std::erase_if(forgotten, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
        const std::optional<WorkerChannel::Message> message =
            parent.Receive(sizeof(Request) + kMaxPreparationBytes);
        Request request;
        if (!message || message->bytes.size() < sizeof request) {
            for (const pid_t pid : forgotten) {
                while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
            }
            return 0;
        }
        std::memcpy(&request, message->bytes.data(), sizeof request);
        if (request.kind == 'F') {
            forgotten.push_back(request.pid);
            continue;
        }
        if (request.kind == 'R') {
            // Asked once the worker has ended: it is there to be reaped.
            int status = 0;
            Answer reaped{request.pid, {}};
            pid_t done = -1;
            do {
                done = ::waitpid(request.pid, &status, 0);
            } while (done < 0 && errno == EINTR);
            if (done == request.pid && WIFEXITED(status)) {
                reaped.end = {true, WEXITSTATUS(status), 0};
            } else if (done == request.pid && WIFSIGNALED(status)) {
                reaped.end = {false, 0, WTERMSIG(status)};
            }
            parent.Send(BytesOf(reaped));
            continue;
        }
        prepare(std::span<const std::uint8_t>(message->bytes).subspan(sizeof request));
        // Many at once when asked: one request instead of one each, when a run's threads all
        // want a worker at its start.
        for (int i = 0; i < std::clamp(request.count, 1, kMaxStartedAtOnce); ++i) {
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
                return 1;
            }
            UniqueFd ours(ends[0]);
            UniqueFd theirs(ends[1]);
            // This process has a single thread: the worker may do anything after the fork.
            const pid_t pid = ::fork();
            if (pid == 0) {
                parent.Close();
                ours.Reset();
                WorkerChannel channel(std::move(theirs));
                EndWithParent(ends[1]);
                std::_Exit(work(channel));
            }
            theirs.Reset();
            if (!parent.Send(BytesOf(Answer{pid, {}}), pid > 0 ? ours.Get() : -1) || pid < 0) {
                break;
            }
        }
    }
}

} // namespace varnelio
