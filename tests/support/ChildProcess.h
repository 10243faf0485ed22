#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test program itself:
// signals that end the process, resource limits, another user's rights.
//
//   ChildEnd end = RunInChild([] { return DoSomething() ? 0 : 1; });
//   EXPECT_TRUE(end.Exited); EXPECT_EQ(end.Code, 0);
//
// AsOrdinaryUser: when the tests run as root, the child first becomes an unprivileged user, so
// that file permissions bind it; otherwise it keeps the tester's own rights.

#include <functional>
#include <sys/types.h>

namespace varnelio::test {

struct ChildEnd {
    bool Exited = false; // false: killed by a signal
    int Code = -1;       // exit status, or the signal's number
};

enum class ChildRights { Same, AsOrdinaryUser };

ChildEnd RunInChild(const std::function<int()>& body, ChildRights rights = ChildRights::Same);

// The user an ordinary-user child runs as when the tests run as root.
inline constexpr uid_t kOrdinaryUser = 65534;

} // namespace varnelio::test
