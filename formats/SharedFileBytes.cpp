/*
 * Serves byte ranges of an open file to several threads, through positioned reads on its
 * descriptor or, without one, through the locked stream.
 */
#include "formats/SharedFileBytes.h"

#include <cerrno>
#include <unistd.h>

namespace varnelio {

SharedFileBytes::SharedFileBytes(std::FILE* file) : descriptor_(::fileno(file)), stream_(file, 0) {}

bool SharedFileBytes::Read(std::uint64_t offset, std::span<std::uint8_t> into) const {
    // Comparing with what remains after the offset avoids a sum that could overflow.
    if (offset > Size() || into.size() > Size() - offset) {
        return false;
    }
    if (descriptor_ < 0) {
        const std::lock_guard<std::mutex> lock(streamLock_);
        return stream_.Read(offset, into);
    }
    for (std::size_t done = 0; done < into.size();) {
        const ssize_t got =
            ::pread(descriptor_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        // A signal may interrupt the call before it reads anything; it is simply repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace varnelio
