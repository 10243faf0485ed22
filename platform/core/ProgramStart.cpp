#include "platform/core/ProgramStart.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace varnelio {

namespace {

// A standard descriptor left closed would go to the first file the program opens, and results or
// errors would be written into an output photo: each closed one is held by /dev/null instead.
// Whether standard output was closed.
bool HoldClosedStandardDescriptors() {
    bool outputClosed = false;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            outputClosed = outputClosed || fd == STDOUT_FILENO;
            // The lowest free descriptor: this one, the lower ones being open by now.
            ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
    }
    return outputClosed;
}

// A walk holds one descriptor per folder it is in; a deep tree may need more than the default
// soft limit, which the system lets any program raise up to its hard limit.
void AllowAllOpenFiles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

ProgramStart::ProgramStart(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    outputClosed_ = HoldClosedStandardDescriptors();
    AllowAllOpenFiles();
    arguments_.assign(argv, argv + argc);
    Point();
}

} // namespace varnelio
