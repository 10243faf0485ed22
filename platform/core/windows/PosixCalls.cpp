/*
 * Answers POSIX file calls with Win32 and NT ones: a descriptor is turned into the handle behind
 * it, and a name is opened as a handle. Names go through OpenHandleAt, which leads to OpenPath for
 * the current folder and to NtCreateFile for a name relative to an open folder. The handle is then
 * queried, changed, or turned into a new descriptor by DescriptorOfHandle. Failures come back as
 * -1 or null with errno set from the Windows error. Folder reading keeps its state in a
 * varnelio_DIR between calls, from fdopendir to varnelio_closedir.
 */
#include "platform/core/windows/PosixCalls.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

using varnelio::ErrnoOf;
using varnelio::ErrnoOfStatus;
using varnelio::HandleRequest;

namespace {

// Returns -1 so that a caller can set errno and leave in one statement, whether it returns an int
// or a ssize_t.
int Fail(int error) {
    errno = error;
    return -1;
}

// To be called before any other Windows call, a CloseHandle included, since that may replace the
// last error.
int FailWithLastError() {
    return Fail(ErrnoOf(GetLastError()));
}

// The handle still belongs to the descriptor and must not be closed on its own. A descriptor that
// is not open gives INVALID_HANDLE_VALUE, which the calls below answer with EBADF.
HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Seconds and nanoseconds since 1970 of a time in 100 ns units since 1601.
timespec UnixTime(const FILETIME& time) {
    const std::int64_t ticks =
        static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) -
        116444736000000000LL;
    std::int64_t seconds = ticks / 10000000;
    std::int64_t rest = ticks % 10000000;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest, while tv_nsec
    // must not be negative. One tick before 1970 is ticks = -1: seconds 0 and rest -1 become
    // seconds -1 and rest 9999999, that is 999999900 ns.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    timespec result{};
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_nsec = static_cast<long>(rest * 100);
    return result;
}

// Only symbolic links and mount points (junctions) count as links. Other reparse points are
// treated as the ordinary files or folders they appear to be.
bool IsLinkTag(DWORD tag) {
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// Windows 8's record of a file's identity (FILE_ID_INFO), asked for by its class number: the
// headers describe Windows 7's, which lacks it.
struct FileIdentity {
    ULONGLONG VolumeSerialNumber;
    BYTE FileId[16];
};
constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

// Without `identity`, st_dev and st_ino stay 0.
int StatOfHandle(HANDLE handle, struct varnelio_stat* info, bool identity = true) {
    *info = {};
    // Pipes and character devices are answered from their type alone, with size, times and
    // identity left at 0, because the queries further down are for files on a disk.
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
        info->st_mode = _S_IFIFO | 0600;
        return 0;
    case FILE_TYPE_CHAR:
        info->st_mode = _S_IFCHR | 0600;
        return 0;
    case FILE_TYPE_DISK:
        break;
    default:
        // GetFileType gives the same answer for an unknown type and for a failure. Only the last
        // error tells them apart, and without one the descriptor is reported as unusable.
        return GetLastError() != NO_ERROR ? FailWithLastError() : Fail(EBADF);
    }
    // The file's own records, and its volume's serial number from the file's identity. Both the
    // identity and the volume information GetFileInformationByHandle asks for cost a round trip
    // to the volume's manager under Wine (half a millisecond): asked for only when wanted.
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    FileIdentity fileIdentity{};
    DWORD attributes = 0;
    // The queries stand or fall together: if one is refused, the whole result is taken from the
    // older call below instead of being mixed from two sources. Without identity the third query
    // is skipped, not counted as failed.
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
        GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
        (!identity ||
         GetFileInformationByHandleEx(handle, kFileIdInfo, &fileIdentity, sizeof fileIdentity))) {
        if (identity) {
            // The 16-byte identity is folded into the 64 bits of st_ino by XOR: halves 5 and 3
            // give 6, and a half of zero leaves the other unchanged. The copy by memcpy avoids
            // reading the byte array as integers in place.
            std::uint64_t id[2];
            static_assert(sizeof id == sizeof fileIdentity.FileId);
            std::memcpy(id, fileIdentity.FileId, sizeof id);
            info->st_dev = fileIdentity.VolumeSerialNumber;
            info->st_ino = id[0] ^ id[1];
        }
        info->st_nlink = standard.NumberOfLinks;
        info->st_size = standard.EndOfFile.QuadPart;
        FILETIME written{};
        written.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
        written.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart >> 32);
        info->st_mtim = UnixTime(written);
        attributes = basic.FileAttributes;
    } else {
        // Windows before 8 has no file identity record.
        BY_HANDLE_FILE_INFORMATION file{};
        if (!GetFileInformationByHandle(handle, &file)) {
            return FailWithLastError();
        }
        // This call returns everything at once, so device and inode numbers are filled in here
        // even when identity was not wanted. The volume's serial number has 32 bits here and 64 in
        // the record above, so numbers from the two branches need not match.
        info->st_dev = file.dwVolumeSerialNumber;
        info->st_ino = (std::uint64_t{file.nFileIndexHigh} << 32) | file.nFileIndexLow;
        info->st_nlink = file.nNumberOfLinks;
        info->st_size =
            static_cast<std::int64_t>((std::uint64_t{file.nFileSizeHigh} << 32) | file.nFileSizeLow);
        info->st_mtim = UnixTime(file.ftLastWriteTime);
        attributes = file.dwFileAttributes;
    }
    // The read-only attribute is the only permission looked at; access control lists play no part
    // in the mode.
    const unsigned permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0644;
    // Links are tested first, because a link to a folder carries the directory attribute too and
    // would pass for a folder. A link is seen here only if the handle was opened on the link
    // itself; otherwise it leads to the target.
    if (varnelio::IsLinkHandle(handle)) {
        info->st_mode = S_IFLNK | 0777;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        info->st_mode = _S_IFDIR | 0755;
    } else {
        info->st_mode = _S_IFREG | permissions;
    }
    return 0;
}

// A path of the current folder's, through the Win32 name rules (drive letters, "..").
HANDLE OpenPath(const char* path, const HandleRequest& request) {
    const std::wstring wide = varnelio::Wide(path);
    // CreateFileW cannot create a folder, so it is made first and then opened by a second pass
    // with FILE_OPEN. That pass does not enter this branch again, so the recursion is one level
    // deep.
    if ((request.options & FILE_DIRECTORY_FILE) != 0 && request.disposition == FILE_CREATE) {
        if (!CreateDirectoryW(wide.c_str(), nullptr)) {
            return nullptr;
        }
        return OpenPath(path, {request.access, request.share, FILE_OPEN, request.options});
    }
    // Translates the NT disposition, which NtCreateFile takes as it is, into the Win32 one. A
    // plain FILE_OPEN falls to the default and stays OPEN_EXISTING.
    DWORD disposition = OPEN_EXISTING;
    switch (request.disposition) {
    case FILE_CREATE:
        disposition = CREATE_NEW;
        break;
    case FILE_OPEN_IF:
        disposition = OPEN_ALWAYS;
        break;
    case FILE_OVERWRITE_IF:
        disposition = CREATE_ALWAYS;
        break;
    default:
        break;
    }
    // Without this flag CreateFileW refuses to open folders.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if ((request.options & FILE_OPEN_REPARSE_POINT) != 0) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    HANDLE handle =
        CreateFileW(wide.c_str(), request.access, request.share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Failure is null here, not INVALID_HANDLE_VALUE, so that it looks the same as in
        // OpenHandleAt and an OwnedHandle tests as empty.
        return nullptr;
    }
    FILE_BASIC_INFO basic{};
    const bool folder = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // NtCreateFile enforces these two options itself, but CreateFileW has no such choice, so the
    // kind is checked after opening. A handle whose attributes cannot be read counts as not being
    // a folder.
    if (((request.options & FILE_DIRECTORY_FILE) != 0 && !folder) ||
        ((request.options & FILE_NON_DIRECTORY_FILE) != 0 && folder)) {
        CloseHandle(handle);
        // Set after CloseHandle, which could otherwise replace the error that OpenHandleAt turns
        // into errno.
        SetLastError(folder ? ERROR_ACCESS_DENIED : ERROR_DIRECTORY);
        return nullptr;
    }
    return handle;
}

// Translates the flags of openat into an NT request. Fields not set here keep the defaults of
// HandleRequest, among them the share mode, and the disposition when O_CREAT is absent.
HandleRequest RequestOf(int flags) {
    HandleRequest request;
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    // O_PATH comes before the access mode: such a handle can read attributes and, for a folder,
    // serve as the root of further opens, but cannot read contents.
    if ((flags & O_PATH) != 0) {
        request.access =
            FILE_READ_ATTRIBUTES | SYNCHRONIZE | ((flags & O_DIRECTORY) != 0 ? FILE_TRAVERSE : 0);
    } else if ((flags & O_DIRECTORY) != 0) {
        request.access = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    } else if (access == O_WRONLY) {
        request.access = FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    } else if (access == O_RDWR) {
        request.access = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
    } else {
        request.access = FILE_GENERIC_READ;
    }
    if ((flags & O_CREAT) != 0) {
        // O_EXCL wins over O_TRUNC, as a file that must be new is empty anyway. O_TRUNC without
        // O_CREAT is not expressed here; openat cuts the file after opening it.
        request.disposition = (flags & O_EXCL) != 0    ? FILE_CREATE
                              : (flags & O_TRUNC) != 0 ? FILE_OVERWRITE_IF
                                                       : FILE_OPEN_IF;
        request.options |= FILE_NON_DIRECTORY_FILE;
    }
    if ((flags & O_DIRECTORY) != 0) {
        request.options |= FILE_DIRECTORY_FILE;
    }
    // With O_NOFOLLOW the link itself is opened, so that openat can recognise and refuse it. With
    // O_EXCL an existing link counts as the name being taken, wherever it points.
    if ((flags & (O_NOFOLLOW | O_EXCL)) != 0) {
        request.options |= FILE_OPEN_REPARSE_POINT;
    }
    return request;
}

// Closes a handle when its owner leaves scope. unique_ptr does not call it for null, so a failed
// open needs no special care.
struct HandleCloser {
    void operator()(void* handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

} // namespace

namespace varnelio {

// Returns a handle the caller must close, or null with errno set. An empty name is refused with
// ENOENT as in POSIX; given to NtCreateFile with a root, it would mean the root folder itself.
void* OpenHandleAt(int folder, const char* name, const HandleRequest& request) {
    if (name == nullptr || *name == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    if (folder == AT_FDCWD) {
        HANDLE handle = OpenPath(name, request);
        if (handle == nullptr) {
            errno = ErrnoOf(GetLastError());
        }
        return handle;
    }
    const HANDLE root = HandleOf(folder);
    if (root == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return nullptr;
    }
    std::wstring wide = Wide(name);
    // NtCreateFile takes the name without the Win32 rules, so forward slashes would not separate
    // folders.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    // The length is stored in bytes in a USHORT: 32767 characters make 65534 bytes, which fits,
    // while 32768 would make 65536 and wrap to 0. A leading backslash is refused because the name
    // must be relative to the root handle.
    if (wide.size() > 32767 || wide.front() == L'\\') {
        errno = wide.size() > 32767 ? ENAMETOOLONG : EINVAL;
        return nullptr;
    }
    UNICODE_STRING unicode{};
    unicode.Buffer = wide.data();
    unicode.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    unicode.MaximumLength = unicode.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE handle = nullptr;
    // FILE_SYNCHRONOUS_IO_NONALERT makes the later reads and writes wait for their result, and it
    // requires SYNCHRONIZE access, which is therefore added whatever the request says.
    const NTSTATUS result = NtCreateFile(&handle, request.access | SYNCHRONIZE, &attributes, &status, nullptr,
                                         FILE_ATTRIBUTE_NORMAL, request.share, request.disposition,
                                         request.options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    // Negative NTSTATUS values are warnings and errors. The status is the return value, so
    // GetLastError would not describe this failure.
    if (result < 0) {
        errno = ErrnoOfStatus(result);
        return nullptr;
    }
    return handle;
}

// Needs a handle opened with FILE_OPEN_REPARSE_POINT, since one that followed the link describes
// the target. If the tag cannot be queried, any reparse point counts as a link.
bool IsLinkHandle(void* handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
        return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(tag.ReparseTag);
    }
    BY_HANDLE_FILE_INFORMATION file{};
    return GetFileInformationByHandle(handle, &file) &&
           (file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace varnelio

void* HandleOfDescriptor(int fd) {
    return HandleOf(fd);
}

// Takes over the handle in either case: on success closing the descriptor closes it, on failure it
// is closed here. Callers must not touch it afterwards.
int DescriptorOfHandle(void* handle) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return Fail(EMFILE);
    }
    return fd;
}

int varnelio_fstat(int fd, struct varnelio_stat* info) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail(EBADF);
    }
    return StatOfHandle(handle, info);
}

int varnelio_fstat_kind(int fd, struct varnelio_stat* info) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail(EBADF);
    }
    return StatOfHandle(handle, info, false);
}

int fstatat(int folder, const char* name, struct varnelio_stat* info, int flags) {
    // Reading attributes is all the access asked for, so the file's contents need not be readable.
    const HandleRequest request{FILE_READ_ATTRIBUTES, 7, FILE_OPEN,
                                (flags & AT_SYMLINK_NOFOLLOW) != 0 ? FILE_OPEN_REPARSE_POINT : 0ul};
    const OwnedHandle handle(varnelio::OpenHandleAt(folder, name, request));
    if (!handle) {
        return -1;
    }
    return StatOfHandle(handle.get(), info, (flags & AT_WITHOUT_IDENTITY) == 0);
}

int varnelio_stat(const char* path, struct varnelio_stat* info) {
    return fstatat(AT_FDCWD, path, info, 0);
}

int varnelio_lstat(const char* path, struct varnelio_stat* info) {
    return fstatat(AT_FDCWD, path, info, AT_SYMLINK_NOFOLLOW);
}

int openat(int folder, const char* name, int flags, ...) {
    const HandleRequest request = RequestOf(flags);
    OwnedHandle handle(varnelio::OpenHandleAt(folder, name, request));
    if (!handle) {
        return -1;
    }
    // As POSIX: O_NOFOLLOW fails on a link rather than open the link itself.
    if ((flags & O_NOFOLLOW) != 0 && (flags & O_PATH) == 0 && varnelio::IsLinkHandle(handle.get())) {
        return Fail(ELOOP);
    }
    // The handle has just been opened, so its position is 0 and setting the end of the file there
    // empties it. With O_CREAT the disposition already took care of this.
    if ((flags & O_TRUNC) != 0 && (flags & O_CREAT) == 0 && !SetEndOfFile(handle.get())) {
        return FailWithLastError();
    }
    // release comes first because DescriptorOfHandle closes the handle itself when it fails;
    // keeping ownership would close it twice.
    return DescriptorOfHandle(handle.release());
}

int mkdirat(int folder, const char* name, unsigned) {
    // FILE_CREATE fails if the name exists. The handle that comes with the new folder is not
    // needed and is closed on return.
    const HandleRequest request{FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
                                FILE_DIRECTORY_FILE};
    const OwnedHandle handle(varnelio::OpenHandleAt(folder, name, request));
    return handle ? 0 : -1;
}

int unlinkat(int folder, const char* name, int) {
    // Opens a link rather than its target, so that the target is not what gets deleted, and
    // refuses folders.
    const HandleRequest request{DELETE, 7, FILE_OPEN, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT};
    const OwnedHandle handle(varnelio::OpenHandleAt(folder, name, request));
    if (!handle) {
        return -1;
    }
    FILE_DISPOSITION_INFO disposition{};
    // This only marks the file. It goes away once its handles are closed, the one held here being
    // closed on return.
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        return FailWithLastError();
    }
    return 0;
}

int fcntl(int fd, int command, ...) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail(EBADF);
    }
    switch (command) {
    case F_GETFD:
    case F_GETFL:
    case F_SETFL:
        return 0;
    case F_DUPFD_CLOEXEC: {
        HANDLE copy = nullptr;
        // The copy refers to the same open file, so both descriptors share one position. FALSE
        // keeps it from being inherited by child processes, which is the close-on-exec part.
        if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            return FailWithLastError();
        }
        return DescriptorOfHandle(copy);
    }
    default:
        return Fail(EINVAL);
    }
}

namespace {

// One call moves at most this much, so that its count fits a DWORD and a ssize_t on i686.
constexpr std::size_t kMaxCall = std::size_t{1} << 30;

// Splits an offset into the two 32-bit halves Windows wants: 5 GiB, 0x140000000, becomes Offset
// 0x40000000 and OffsetHigh 1.
OVERLAPPED At(off_t at) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(at) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(at) >> 32);
    return where;
}

} // namespace

ssize_t pread(int fd, void* into, std::size_t size, off_t at) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail(EBADF);
    }
    OVERLAPPED where = At(at);
    DWORD got = 0;
    // May return less than asked: a request for 3 GiB moves at most 1 GiB, so callers must go on
    // from the count returned. Reading at an offset past the end fails with ERROR_HANDLE_EOF,
    // which POSIX reports as 0 bytes.
    if (!ReadFile(handle, into, static_cast<DWORD>(std::min(size, kMaxCall)), &got, &where)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : FailWithLastError();
    }
    return static_cast<ssize_t>(got);
}

ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t at) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail(EBADF);
    }
    OVERLAPPED where = At(at);
    DWORD put = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(std::min(size, kMaxCall)), &put, &where)) {
        return FailWithLastError();
    }
    return static_cast<ssize_t>(put);
}

int fsync(int fd) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail(EBADF);
    }
    return FlushFileBuffers(handle) ? 0 : FailWithLastError();
}

// One folder being read. The buffer takes a batch of records from Windows, and varnelio_readdir
// hands them out one at a time through entry. It is aligned to 8 because the records, which hold
// 64-bit fields, are read in place.
struct varnelio_DIR {
    int fd = -1;
    alignas(8) unsigned char buffer[64 * 1024];
    std::size_t next = 0; // offset of the next record in the buffer, or 0 for none left there
    // This flag, not next, tells whether an unread record is in the buffer: next is 0 for the
    // first record too.
    bool filled = false;
    // Set once a refill fails, at the end or by an error; later calls then return null without
    // asking Windows again.
    bool ended = false;
    varnelio_dirent entry{};
};

// On success the descriptor belongs to the result and is closed by varnelio_closedir. On failure
// it stays open and remains the caller's.
varnelio_DIR* fdopendir(int fd) {
    // Whether it is a folder, without its identity (a query of its volume).
    struct varnelio_stat info {};
    if (varnelio_fstat_kind(fd, &info) != 0) {
        return nullptr;
    }
    if ((info.st_mode & S_IFMT) != _S_IFDIR) {
        errno = ENOTDIR;
        return nullptr;
    }
    auto* folder = new (std::nothrow) varnelio_DIR;
    if (folder == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    folder->fd = fd;
    return folder;
}

// The returned entry lies inside the folder object and is overwritten by the next call. Null means
// the end or an error; errno is set only for an error, so a caller who wants to tell them apart
// clears it first.
varnelio_dirent* varnelio_readdir(varnelio_DIR* folder) {
    for (;;) {
        if (!folder->filled) {
            if (folder->ended) {
                return nullptr;
            }
            if (!GetFileInformationByHandleEx(HandleOf(folder->fd), FileIdBothDirectoryInfo, folder->buffer,
                                              sizeof folder->buffer)) {
                const DWORD error = GetLastError();
                folder->ended = true;
                if (error != ERROR_NO_MORE_FILES) {
                    errno = ErrnoOf(error);
                }
                return nullptr;
            }
            folder->filled = true;
            folder->next = 0;
        }
        const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(folder->buffer + folder->next);
        // An offset of 0 marks the last record of the batch. Clearing filled makes the next call
        // refill the buffer, while this record stays readable until then.
        if (record->NextEntryOffset == 0) {
            folder->filled = false;
        } else {
            folder->next += record->NextEntryOffset;
        }
        const std::wstring_view name(record->FileName, record->FileNameLength / sizeof(wchar_t));
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::string utf8 = varnelio::Utf8(name);
        // A name that does not fit with its terminating zero is left out rather than cut, as a cut
        // name would not open the file.
        if (utf8.size() >= sizeof folder->entry.d_name) {
            continue;
        }
        std::memcpy(folder->entry.d_name, utf8.c_str(), utf8.size() + 1);
        // For a reparse point, its tag stands where the extended attributes' size would.
        const DWORD attributes = record->FileAttributes;
        folder->entry.d_type = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(record->EaSize)
                                   ? DT_LNK
                               : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? DT_DIR
                                                                              : DT_REG;
        return &folder->entry;
    }
}

int varnelio_closedir(varnelio_DIR* folder) {
    const int result = ::close(folder->fd);
    delete folder;
    return result;
}

int utimensat(int folder, const char* name, const struct timespec times[2], int flags) {
    const HandleRequest request{FILE_WRITE_ATTRIBUTES, 7, FILE_OPEN,
                                (flags & AT_SYMLINK_NOFOLLOW) != 0 ? FILE_OPEN_REPARSE_POINT : 0ul};
    const OwnedHandle handle(varnelio::OpenHandleAt(folder, name, request));
    if (!handle) {
        return -1;
    }
    if (times == nullptr || times[1].tv_nsec == UTIME_OMIT) {
        return 0;
    }
    // The reverse of UnixTime: 1 s and 250 ns after 1970 give 10000002 ticks plus the distance
    // from 1601. What is below 100 ns is dropped.
    const std::int64_t ticks =
        static_cast<std::int64_t>(times[1].tv_sec) * 10000000 + times[1].tv_nsec / 100 + 116444736000000000LL;
    FILETIME modified{};
    modified.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu);
    modified.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    // The two null pointers leave the creation and access times as they are.
    return SetFileTime(handle.get(), nullptr, nullptr, &modified) ? 0 : FailWithLastError();
}

// Replaces the six X in place, so the pattern must be writable; with "tmpXXXXXX" places 3 to 8
// change. Returns the same pointer once the folder exists.
char* mkdtemp(char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // The process number goes into the upper half, so that two processes reading the same counter
    // value start from different states.
    std::uint64_t state =
        static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{GetCurrentProcessId()} << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            pattern[i] = kLetters[(state >> 33) % (sizeof kLetters - 1)];
        }
        // Creating the folder is itself the test for a free name, so nothing can take the name in
        // between. Only a name already taken leads to another attempt; the state runs on, giving
        // new letters.
        if (CreateDirectoryW(varnelio::Wide(pattern).c_str(), nullptr)) {
            return pattern;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            FailWithLastError();
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

// Gives a stream over a copy of the bytes in a temporary file, so the caller's memory is not used
// after the return. Only the two reading modes are accepted.
FILE* fmemopen(void* bytes, std::size_t size, const char* mode) {
    if (std::strcmp(mode, "rb") != 0 && std::strcmp(mode, "r") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"vmf", 0, name) == 0) {
        FailWithLastError();
        return nullptr;
    }
    // GetTempFileNameW has already created the file, hence CREATE_ALWAYS. From here on closing the
    // handle deletes it, so only a failure of this very call needs DeleteFileW.
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        FailWithLastError();
        DeleteFileW(name);
        return nullptr;
    }
    const auto* at = static_cast<const unsigned char*>(bytes);
    // Writes in pieces of at most kMaxCall. A write that moves nothing counts as a failure, or the
    // loop would never end; size 0 skips it and gives an empty stream.
    for (std::size_t done = 0; done < size;) {
        DWORD put = 0;
        if (!WriteFile(handle, at + done, static_cast<DWORD>(std::min(size - done, kMaxCall)), &put,
                       nullptr) ||
            put == 0) {
            FailWithLastError();
            CloseHandle(handle);
            return nullptr;
        }
        done += put;
    }
    // The writes left the position at the end, where the stream would find nothing to read.
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    const int fd = DescriptorOfHandle(handle);
    if (fd < 0) {
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "rb");
    // Without a stream nobody else would close the descriptor; closing it also removes the
    // temporary file.
    if (stream == nullptr) {
        ::close(fd);
    }
    return stream;
}
