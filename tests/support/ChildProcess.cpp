/*
 * Forks, runs the body in the child and turns the wait status into a ChildEnd; a failed fork or
 * wait gives the default one.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <exception>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnelio::test {

ChildEnd RunInChild(const std::function<int()>& body, ChildRights rights) {
    const pid_t child = fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        int code = 125;
        // Groups go first: after setuid the child may no longer change them.
        if (rights == ChildRights::AsOrdinaryUser && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0)) {
            _exit(126);
        }
        try {
            code = body();
        } catch (const std::exception&) {
            code = 127;
        }
        // _exit skips the exit handlers and unflushed streams copied from the parent.
        _exit(code);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal may interrupt the wait, which is then repeated.
        if (errno != EINTR) {
            return {};
        }
    }
    if (WIFEXITED(status)) {
        return {true, WEXITSTATUS(status)};
    }
    return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
}

} // namespace varnelio::test
