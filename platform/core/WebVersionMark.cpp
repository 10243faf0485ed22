/*
 * Sets and looks for an extended attribute on Linux; elsewhere marking does nothing and no file
 * counts as marked.
 */
#include "platform/core/WebVersionMark.h"

#include "platform/core/UniqueFd.h"

#include <fcntl.h>

#if defined(__linux__)
#include <sys/xattr.h>
#endif

namespace varnelio {

namespace {

#if defined(__linux__)
constexpr const char* kMark = "user.varnelio.web-version";
#endif

} // namespace

void MarkAsWebVersion([[maybe_unused]] int fd) {
#if defined(__linux__)
    ::fsetxattr(fd, kMark, "1", 1, 0);
#endif
}

bool IsMarkedWebVersion([[maybe_unused]] int folder, [[maybe_unused]] const char* name) {
#if defined(__linux__)
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open.
    const UniqueFd fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // Size 0 asks only for the value's length.
    return fd && ::fgetxattr(fd.Get(), kMark, nullptr, 0) >= 0;
#else
    return false;
#endif
}

} // namespace varnelio
