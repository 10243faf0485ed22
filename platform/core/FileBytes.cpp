#include "FileBytes.h"

#include "Exceptions.h"
#include "FileOpening.h"
#include "FileWriting.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {

namespace {

// Beyond this a "file" is not a photo.
constexpr std::size_t kMaxFileBytes = std::size_t{4} << 30;

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    const UniqueFd fd = OpenRegularFile(path);
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) < kMaxFileBytes) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw EReadError();
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
            throw EReadError();
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    WriteFile(path, bytes);
}

} // namespace varnelio
