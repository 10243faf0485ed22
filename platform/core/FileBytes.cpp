/*
 * Reads a file whole by collecting 64 KiB chunks until one comes back short, and hands replacing
 * writes on to WriteFile. The size the system reports only prepares memory; the bytes actually
 * read decide the result and the limit.
 */
#include "platform/core/FileBytes.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FileStatus.h"
#include "platform/core/FileWriting.h"
#include "platform/core/FullTransfer.h"

#include <sys/stat.h>

namespace varnelio {

namespace {

// Beyond this a "file" is not a photo. 64 bits wide, so that it holds where size_t has 32.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{4} << 30;

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    const UniqueFd fd = OpenRegularFile(path);
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    // A failed status or a size at or over the limit merely skips the reservation.
    if (FileStatus(fd.Get(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) < kMaxFileBytes) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const Transferred got = ReadFull(fd.Get(), chunk);
        if (!got || std::uint64_t{bytes.size()} + got.bytes > kMaxFileBytes) {
            throw EReadError();
        }
        bytes.insert(bytes.end(), chunk, chunk + got.bytes);
        // A file of exactly 65536 bytes fills one chunk and ends on a second round that gets 0.
        if (got.bytes < sizeof chunk) {
            return bytes;
        }
    }
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    WriteFile(path, bytes);
}

} // namespace varnelio
