/*
 * Takes a file's size from its open descriptor, then reads its first bytes through that same
 * descriptor, so both describe one file even if the path is renamed meanwhile.
 */
#include "platform/core/FileHead.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FileStatus.h"
#include "platform/core/FullTransfer.h"

#include <sys/stat.h>

namespace varnelio {

FileHead ReadFileHead(const std::string& path, std::size_t count) {
    const UniqueFd file = OpenRegularFile(path);
    struct stat info {};
    if (FileStatus(file.Get(), &info) != 0) {
        throw EReadError();
    }
    FileHead head;
    head.size = static_cast<std::int64_t>(info.st_size);
    head.bytes.resize(count);
    const Transferred got = ReadFull(file.Get(), head.bytes);
    if (!got) {
        throw EReadError();
    }
    // Asking 64 bytes of a 10-byte file leaves 10.
    head.bytes.resize(got.bytes);
    return head;
}

} // namespace varnelio
