#include "platform/core/WorkerSandbox.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SeccompLibrary.h"
#include "platform/core/UsableCpus.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

static_assert(varnelio::kSandboxSignal == SIGSYS);

namespace varnelio {

namespace {

std::atomic<bool> sealed{false};

// Everything that reaches a file by its name, makes a socket, starts a program or a process,
// looks into another process, or changes the system or the process's own limits.
constexpr const char* kForbidden[] = {
    // Opening and reaching files by name.
    "open", "openat", "openat2", "creat", "open_by_handle_at", "name_to_handle_at", "stat", "lstat", "access",
    "faccessat", "faccessat2", "readlink", "readlinkat", "statfs", "getxattr", "lgetxattr", "listxattr",
    "llistxattr", "setxattr", "lsetxattr", "removexattr", "lremovexattr", "chdir", "chroot",
    "inotify_add_watch", "fanotify_mark", "uselib",
    // Changing files by name.
    "unlink", "unlinkat", "rename", "renameat", "renameat2", "mkdir", "mkdirat", "rmdir", "link", "linkat",
    "symlink", "symlinkat", "chmod", "fchmodat", "chown", "lchown", "fchownat", "truncate", "mknod",
    "mknodat", "utime", "utimes", "utimensat", "futimesat",
    // Sockets and connections.
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
    // Programs and processes.
    "execve", "execveat", "fork", "vfork", "ptrace", "process_vm_readv", "process_vm_writev", "kcmp",
    "pidfd_open", "pidfd_getfd", "pidfd_send_signal", "tkill",
    // The process's limits, namespaces, the system.
    "unshare", "setns", "mount", "umount2", "pivot_root", "swapon", "swapoff", "reboot", "init_module",
    "finit_module", "delete_module", "kexec_load", "kexec_file_load", "acct", "quotactl", "bpf",
    "perf_event_open", "userfaultfd", "keyctl", "add_key", "request_key", "fsopen", "fsconfig", "fsmount",
    "fspick", "move_mount", "open_tree", "mount_setattr", "io_uring_setup", "io_uring_enter",
    "io_uring_register"};

class Filter {
public:
    Filter() : filter_(Libseccomp().seccomp_init(SCMP_ACT_ALLOW)) {
        // Every thread of the process, those started before included, is held to it.
        if (filter_ == nullptr || Libseccomp().seccomp_attr_set(filter_, SCMP_FLTATR_CTL_TSYNC, 1) != 0) {
            throw Exception("Impossible de mettre le processus de conversion en sécurité (seccomp_init)");
        }
    }
    ~Filter() { Libseccomp().seccomp_release(filter_); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // A call this system does not have is left out.
    void Add(std::uint32_t action, const char* name, std::initializer_list<scmp_arg_cmp> conditions = {}) {
        const int call = Libseccomp().seccomp_syscall_resolve_name(name);
        if (call == __NR_SCMP_ERROR) {
            return;
        }
        const int failed = Libseccomp().seccomp_rule_add_array(
            filter_, action, call, static_cast<unsigned>(conditions.size()),
            conditions.size() > 0 ? conditions.begin() : nullptr);
        if (failed != 0 && failed != -EDOM) {
            throw Exception(std::string("Impossible de mettre le processus de conversion en sécurité (") +
                            name + ")");
        }
    }

    void Load() {
        if (Libseccomp().seccomp_load(filter_) != 0) {
            throw Exception("Impossible de mettre le processus de conversion en sécurité (seccomp_load)");
        }
    }

private:
    scmp_filter_ctx filter_;
};

} // namespace

void SealWorkerProcess() {
#if defined(__GLIBC__)
    // The C library's heap counts the processors (reading a file) when a thread first needs a
    // heap of its own, unless it is told how many heaps it may have: its own default.
    mallopt(M_ARENA_MAX, 8 * AffinityCpuCount());
#endif
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        throw Exception("Impossible de mettre le processus de conversion en sécurité (no_new_privs)");
    }
    Filter filter;
    for (const char* name : kForbidden) {
        filter.Add(SCMP_ACT_KILL_PROCESS, name);
    }
    // Threads, not processes; clone3's flags lie in memory a filter cannot read, so the C library
    // is told it has none and uses clone.
    filter.Add(SCMP_ACT_KILL_PROCESS, "clone", {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});
    filter.Add(SCMP_ACT_ERRNO(ENOSYS), "clone3");
    // The status of an open descriptor (fstat is fstatat with AT_EMPTY_PATH), never of a name.
    filter.Add(SCMP_ACT_KILL_PROCESS, "newfstatat", {SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0)});
    filter.Add(SCMP_ACT_KILL_PROCESS, "fstatat64", {SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0)});
    filter.Add(SCMP_ACT_KILL_PROCESS, "statx", {SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0)});
    // Its own limits only, within the ceilings its parent set (which it can lower, never raise).
    filter.Add(SCMP_ACT_KILL_PROCESS, "prlimit64", {SCMP_A0(SCMP_CMP_NE, 0)});
    // Signals to itself alone (abort raises its own).
    const auto self = static_cast<scmp_datum_t>(::getpid());
    filter.Add(SCMP_ACT_KILL_PROCESS, "kill", {SCMP_A0(SCMP_CMP_NE, self)});
    filter.Add(SCMP_ACT_KILL_PROCESS, "tgkill", {SCMP_A0(SCMP_CMP_NE, self)});
    // Past here dlopen would open a file and end the worker: a library not opened yet says so.
    LoadedLibrary::ForbidOpening();
    filter.Load();
    sealed = true;
}

bool WorkerSealed() {
    return sealed;
}

void MisbehaveForTest(const std::string& what) {
    if (what == "open") {
        ::open("/etc/hostname", O_RDONLY | O_CLOEXEC);
    } else if (what == "socket") {
        ::socket(AF_INET, SOCK_STREAM, 0);
    } else if (what == "crash") {
        std::raise(SIGSEGV);
    } else if (what == "abort") {
        std::abort();
    } else if (what == "assert") {
        // As a library's failed assertion ends it: in English on the error output, then abort.
        std::fputs("library.cc:169: Reader::Reader(): Assertion `success' failed.\n", stderr);
        std::abort();
    } else if (what == "kill") {
        std::raise(SIGKILL);
    } else if (what == "exit") {
        std::_Exit(3);
    } else if (what == "allocate") {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (;;) {
            blocks.push_back(std::make_unique<char[]>(std::size_t{64} << 20));
        }
    }
}

} // namespace varnelio
