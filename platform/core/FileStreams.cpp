/*
 * Reads an open stream from its start, wherever the caller had left it, either just its head or
 * whole. Both readers go through Rewind first and use StreamSize, which leaves the position alone;
 * for a whole read the size is only a hint for reserving memory.
 */
#include "platform/core/FileStreams.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileStatus.h"

#include <sys/stat.h>

namespace varnelio {

namespace {

// Beyond this a "file" is not a photo.
constexpr std::int64_t kMaxStreamBytes = std::int64_t{4} << 30;

void Rewind(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        throw EReadError();
    }
    // Seeking clears the end mark but not an earlier error, which ferror would otherwise blame on
    // the next read.
    std::clearerr(file);
}

} // namespace

std::int64_t StreamSize(std::FILE* file) {
    const int fd = ::fileno(file);
    struct stat info {};
    if (fd >= 0 && FileStatus(fd, &info) == 0) {
        return static_cast<std::int64_t>(info.st_size);
    }
    // A stream without a descriptor (in memory): its end, then back where it was.
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const long end = std::ftell(file);
    std::fseek(file, at, SEEK_SET);
    return end < 0 ? 0 : end;
}

FileHead ReadStreamHead(std::FILE* file, std::size_t count) {
    Rewind(file);
    FileHead head;
    head.size = StreamSize(file);
    head.bytes.resize(count);
    // fread fills the full-sized buffer first; the outer resize then cuts it to what arrived.
    head.bytes.resize(std::fread(head.bytes.data(), 1, count, file));
    if (std::ferror(file)) {
        throw EReadError();
    }
    Rewind(file);
    return head;
}

std::vector<std::uint8_t> ReadWholeStream(std::FILE* file) {
    Rewind(file);
    std::vector<std::uint8_t> bytes;
    const std::int64_t size = StreamSize(file);
    if (size > 0 && size < kMaxStreamBytes) {
        bytes.reserve(static_cast<std::size_t>(size));
    }
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (static_cast<std::int64_t>(bytes.size() + got) > kMaxStreamBytes) {
            throw EReadError();
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) {
            break;
        }
    }
    // A short fread ends the loop both at the end of the file and on an error; only ferror tells
    // them apart.
    if (std::ferror(file)) {
        throw EReadError();
    }
    return bytes;
}

} // namespace varnelio
