#pragma once
// A file's type, size, links and modification time, for callers that never compare files: as
// fstat, fstatat and stat, but st_dev and st_ino may be 0. On Windows a file's identity costs a
// query of its volume (under Wine a round trip to the volume manager, half a millisecond), and a
// photo's conversion looks at its files a dozen times.
//
//   struct stat info;
//   if (varnelio::FileStatus(fd, &info) == 0 && S_ISREG(info.st_mode)) ...

#include <fcntl.h>
#include <sys/stat.h>

namespace varnelio {

inline int FileStatus(int fd, struct stat* info) {
#ifdef _WIN32
    return varnelio_fstat_kind(fd, info);
#else
    return ::fstat(fd, info);
#endif
}

inline int FileStatusAt(int folder, const char* name, struct stat* info, int flags) {
#ifdef _WIN32
    flags |= AT_WITHOUT_IDENTITY;
#endif
    return ::fstatat(folder, name, info, flags);
}

inline int PathStatus(const char* path, struct stat* info) {
    return FileStatusAt(AT_FDCWD, path, info, 0);
}

} // namespace varnelio
