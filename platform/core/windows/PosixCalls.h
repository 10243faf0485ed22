#pragma once
// The POSIX calls the program makes on files and folders, on Windows: descriptors relative to an
// open folder (openat, fstatat, a folder's entries through its descriptor), identities (a volume's
// serial number and a file's index stand for st_dev and st_ino), links (reparse points that are
// symbolic links or junctions) never followed where O_NOFOLLOW or AT_SYMLINK_NOFOLLOW asks.
// Descriptors are the C library's, each over a handle (_get_osfhandle); names are UTF-8 and reach
// the system as UTF-16. Failures set errno, as on POSIX.
//
// The headers in posix/ include this one after the system's own, so that the callers' includes
// (<fcntl.h>, <sys/stat.h>, <dirent.h>) are those of POSIX.

#define VARNELIO_POSIX_WRAPPING
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#undef VARNELIO_POSIX_WRAPPING

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The first include may come from inside a system header's extern "C" block.
extern "C++" {

#ifndef NAME_MAX
#define NAME_MAX 255
#endif
typedef _sigset_t sigset_t;

// Values POSIX has and Windows' C library lacks, clear of the library's own.
#ifndef ESTALE
#define ESTALE 160
#endif
#ifndef EDQUOT
#define EDQUOT 161
#endif

#define O_NOFOLLOW 0x100000
#define O_DIRECTORY 0x200000
#define O_PATH 0x400000
// Handles are never inherited, and files never block on opening.
#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_NOCTTY 0

#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define AT_EACCESS 0x200
// fstatat without st_dev and st_ino (left 0), which cost a query of the volume (FileStatus.h).
#define AT_WITHOUT_IDENTITY 0x10000

#define F_GETFD 1
#define F_GETFL 3
#define F_SETFL 4
#define F_DUPFD_CLOEXEC 1030

#define S_IFLNK 0xA000
#define S_ISLNK(mode) (((mode)&S_IFMT) == S_IFLNK)

typedef std::uint64_t varnelio_ino_t;
#undef ino_t
#define ino_t varnelio_ino_t

struct varnelio_stat {
    dev_t st_dev; // the volume's serial number
    ino_t st_ino; // the file's index on its volume
    unsigned st_mode;
    unsigned st_nlink;
    std::int64_t st_size;
    struct timespec st_mtim;
};
#undef stat
#undef fstat
#undef lstat
#define stat varnelio_stat
#define fstat varnelio_fstat
#define lstat varnelio_lstat

int varnelio_stat(const char* path, struct varnelio_stat* info);
int varnelio_lstat(const char* path, struct varnelio_stat* info);
int varnelio_fstat(int fd, struct varnelio_stat* info);
int fstatat(int folder, const char* name, struct varnelio_stat* info, int flags);
// fstat without st_dev and st_ino (left 0).
int varnelio_fstat_kind(int fd, struct varnelio_stat* info);

int openat(int folder, const char* name, int flags, ...);
int mkdirat(int folder, const char* name, unsigned mode);
// Removes a file (flags 0); fails with EACCES while another program holds it open without sharing
// its removal, as a writer holds its temporary file.
int unlinkat(int folder, const char* name, int flags);
int fcntl(int fd, int command, ...);
ssize_t pread(int fd, void* into, std::size_t size, off_t at);
ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t at);
int fsync(int fd);

// The times of a file (only the modification time, times[1], is set; UTIME_OMIT leaves it).
#define UTIME_OMIT ((1l << 30) - 2l)
int utimensat(int folder, const char* name, const struct timespec times[2], int flags);
// A folder made under a unique name: the template's last six "X" replaced.
char* mkdtemp(char* pattern);
// A stream over a copy of the bytes, for reading ("rb" only): a temporary file that goes when the
// stream closes.
FILE* fmemopen(void* bytes, std::size_t size, const char* mode);

#define DT_UNKNOWN 0
#define DT_DIR 4
#define DT_REG 8
#define DT_LNK 10

struct varnelio_dirent {
    unsigned char d_type;
    char d_name[1024]; // 255 UTF-16 units, in UTF-8
};
struct varnelio_DIR;
#undef DIR
#undef dirent
#define DIR varnelio_DIR
#define dirent varnelio_dirent
#define readdir varnelio_readdir
#define closedir varnelio_closedir

// Takes the descriptor of a folder opened with O_DIRECTORY, which closedir then closes.
varnelio_DIR* fdopendir(int fd);
varnelio_dirent* varnelio_readdir(varnelio_DIR* folder);
int varnelio_closedir(varnelio_DIR* folder);

// The handle under a descriptor, as void* so that callers need not include windows.h.
void* HandleOfDescriptor(int fd);
// A descriptor that owns the handle, or -1 (the handle is then closed).
int DescriptorOfHandle(void* handle);

namespace varnelio {

// What a handle is opened for, in the system's own terms (NtCreateFile): its access, its sharing,
// its disposition (FILE_OPEN, FILE_CREATE, ...) and its options (FILE_DIRECTORY_FILE,
// FILE_OPEN_REPARSE_POINT, ...).
struct HandleRequest {
    unsigned long access = 0;
    unsigned long share = 7; // reading, writing and removal, as POSIX always allows
    unsigned long disposition = 1;
    unsigned long options = 0;
};

// The file `name` of the open folder (AT_FDCWD: a path), or null with errno set.
void* OpenHandleAt(int folder, const char* name, const HandleRequest& request);

// Whether the handle's file is a symbolic link or a junction (reparse points that lead elsewhere).
bool IsLinkHandle(void* handle);

} // namespace varnelio

} // extern "C++"
