#include "FileHead.h"

#include "Exceptions.h"
#include "FileOpening.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelio {

FileHead ReadFileHead(const std::string& path, std::size_t count) {
    const UniqueFd file = OpenRegularFile(path);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        throw EReadError();
    }
    FileHead head;
    head.size = static_cast<std::int64_t>(info.st_size);
    head.bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(file.Get(), head.bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw EReadError();
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    head.bytes.resize(got);
    return head;
}

} // namespace varnelio
