/*
 * Repeats a system call through one loop, Repeat, which counts the bytes moved and keeps the first
 * real error. The four public functions differ in the call they pass as a step and in how they
 * judge a short count: Read accepts it as the end of the file, Written makes it an error.
 */
#include "platform/core/FullTransfer.h"

#include <cerrno>
#include <unistd.h>

namespace varnelio {

namespace {

// Calls `step(done)` for the bytes from `done` on until `size` have gone, a call fails, or one
// moves nothing (the end of a file being read).
template <typename Step> Transferred Repeat(std::size_t size, Step step) {
    Transferred result;
    while (result.bytes < size) {
        const ssize_t n = step(result.bytes);
        // Interrupted before moving anything: the count is unchanged, so the same bytes are asked
        // for again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result.error = errno;
            break;
        }
        // Stops without an error, as repeating the call could loop forever; the caller decides
        // what the missing bytes mean.
        if (n == 0) {
            break;
        }
        result.bytes += static_cast<std::size_t>(n);
    }
    return result;
}

Transferred Written(Transferred result, std::size_t size) {
    if (result.error == 0 && result.bytes < size) {
        result.error = EIO;
    }
    // Put back last, so that errno agrees with `error`; on success errno is left alone.
    if (result.error != 0) {
        errno = result.error;
    }
    return result;
}

Transferred Read(Transferred result) {
    if (result.error != 0) {
        errno = result.error;
    }
    return result;
}

} // namespace

Transferred ReadFull(int fd, std::span<std::uint8_t> into) {
    // `read` advances the descriptor's own position, so `done` only moves the place in the buffer.
    return Read(Repeat(into.size(),
                       [&](std::size_t done) { return ::read(fd, into.data() + done, into.size() - done); }));
}

Transferred ReadFullAt(int fd, std::span<std::uint8_t> into, off_t at) {
    return Read(Repeat(into.size(), [&](std::size_t done) {
        // Buffer and file offset advance together: from 4096 with 1000 bytes done, the next call
        // reads at 5096.
        return ::pread(fd, into.data() + done, into.size() - done, at + static_cast<off_t>(done));
    }));
}

Transferred WriteFull(int fd, std::span<const std::uint8_t> bytes) {
    return Written(
        Repeat(bytes.size(),
               [&](std::size_t done) { return ::write(fd, bytes.data() + done, bytes.size() - done); }),
        bytes.size());
}

Transferred WriteFullAt(int fd, std::span<const std::uint8_t> bytes, off_t at) {
    return Written(Repeat(bytes.size(),
                          [&](std::size_t done) {
                              return ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                              at + static_cast<off_t>(done));
                          }),
                   bytes.size());
}

} // namespace varnelio
