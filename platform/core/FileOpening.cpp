#include "platform/core/FileOpening.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileStatus.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace varnelio {

UniqueFd OpenRegularFile(const std::string& path) {
    return OpenRegularFileAt(AT_FDCWD, path, path);
}

UniqueFd OpenRegularFileAt(int folder, const std::string& name, const std::string& path) {
    // Looked at first, so that a device is never opened at all; then the open descriptor is
    // looked at again, in case another file was put under the name in between. Opening without
    // blocking keeps a pipe swapped in at that moment from holding the program.
    struct stat info {};
    if (FileStatusAt(folder, name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) {
        // A folder is worth naming as one: it was given where a photo was expected.
        throw EFOpenError(path, S_ISDIR(info.st_mode) ? EISDIR : 0);
    }
    UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd || FileStatus(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw EFOpenError(path);
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
        throw EFOpenError(path);
    }
    return fd;
}

FileStream OpenRegularFileStream(const std::string& path) {
    return StreamOf(OpenRegularFile(path), path);
}

FileStream StreamOf(UniqueFd fd, const std::string& path) {
    FileStream file(::fdopen(fd.Get(), "rb"));
    if (!file) {
        throw EFOpenError(path);
    }
    fd.Release();
    return file;
}

} // namespace varnelio
