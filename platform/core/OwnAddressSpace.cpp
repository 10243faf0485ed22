/*
 * Measures the process's mapped memory through a descriptor opened once at construction, and moves
 * its soft RLIMIT_AS down or back up to the hard limit.
 */
#include "platform/core/OwnAddressSpace.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>

namespace varnelio {

OwnAddressSpace::OwnAddressSpace() : meter_(::open("/proc/self/statm", O_RDONLY | O_CLOEXEC)) {}

std::int64_t OwnAddressSpace::Mapped() const {
    char text[128];
    // Reading at offset 0 gives fresh figures on each call without a seek; one byte is kept for
    // the terminator.
    const ssize_t got = meter_ ? ::pread(meter_.Get(), text, sizeof text - 1, 0) : -1;
    if (got <= 0) {
        return 0;
    }
    text[got] = '\0';
    // strtoll stops at the first space, so only the leading field, the total mapped pages, is
    // used.
    return std::strtoll(text, nullptr, 10) * ::sysconf(_SC_PAGESIZE);
}

void OwnAddressSpace::Limit(std::int64_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory maps far more than any limit a conversion would get.
    (void)bytes;
#else
    rlimit limit{};
    if (bytes <= 0 || ::getrlimit(RLIMIT_AS, &limit) != 0) {
        return;
    }
    // Only the soft limit changes: an unprivileged process could not raise a lowered hard limit
    // again, and Lift would have nothing to return to.
    limit.rlim_cur =
        static_cast<rlim_t>(bytes) < limit.rlim_max ? static_cast<rlim_t>(bytes) : limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

void OwnAddressSpace::Lift() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_AS, &limit);
    }
}

} // namespace varnelio
