#include "platform/core/FileWriting.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FullTransfer.h"
#include "platform/core/RandomSeed.h"
#include "platform/core/RenameNoReplace.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/UniqueFd.h"
#include "platform/core/WebVersionMark.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

std::atomic<void (*)()> beforeFinalStep{nullptr};
std::atomic<bool> withoutLinks{false};

// As the system counts them before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// A file written in place has its former bytes kept in memory, to be put back on failure.
constexpr std::int64_t kMaxInPlaceBytes = std::int64_t{1} << 30;

// Where the bytes go: a name in a folder, the folder being opened here or the caller's.
struct Destination {
    UniqueFd owned;
    int folder = -1;
    std::string name;
};

bool IsFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

UniqueFd OpenFolder(int at, const std::string& folder) {
    UniqueFd fd(::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        // A folder that may be searched but not listed still takes files; it cannot be synced.
        fd.Reset(::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return fd;
}

// The rule the system applies when it follows a link itself: in a sticky folder that anyone may
// write to (/tmp), a link is followed only if it belongs to the folder's owner or to us, so that
// no other user can plant one that sends our bytes over a file of ours.
bool MayFollow(int folder, const struct stat& link) {
    struct stat folderInfo {};
    if (::fstat(folder, &folderInfo) != 0) {
        return false;
    }
    const bool shared = (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == folderInfo.st_uid || link.st_uid == ::geteuid();
}

// A replacing write goes to the end of a chain of symbolic links, which need not exist yet.
void FollowLinks(Destination& destination, const std::string& path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat link {};
        if (::fstatat(destination.folder, destination.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode)) {
            return;
        }
        if (!MayFollow(destination.folder, link)) {
            throw EFCreateError(path, EACCES);
        }
        char target[PATH_MAX];
        const ssize_t length =
            ::readlinkat(destination.folder, destination.name.c_str(), target, sizeof target);
        if (length <= 0 || length == sizeof target) {
            throw EFCreateError(path, length < 0 ? errno : ENAMETOOLONG);
        }
        const std::string_view to(target, static_cast<std::size_t>(length));
        const std::size_t slash = to.rfind('/');
        const std::string folder = slash == std::string_view::npos ? "."
                                   : slash == 0                    ? "/"
                                                                   : std::string(to.substr(0, slash));
        std::string name(slash == std::string_view::npos ? to : to.substr(slash + 1));
        if (!IsFileName(name)) {
            throw EFCreateError(path, EISDIR);
        }
        UniqueFd next = OpenFolder(destination.folder, folder);
        if (!next) {
            throw EFCreateError(path, errno);
        }
        destination.owned = std::move(next);
        destination.folder = destination.owned.Get();
        destination.name = std::move(name);
    }
    throw EFCreateError(path, ELOOP);
}

// "<name>.<12 hex digits>.tmp", the name cut (at a character boundary) so that the whole fits
// the folder's limit.
std::string TemporaryName(const std::string& name, int folder) {
    const std::uint64_t mixed = RandomSeed();
    char suffix[24];
    const int suffixLength = std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                                           static_cast<unsigned long long>(mixed & 0xFFFFFFFFFFFFull));

    long limit = ::fpathconf(folder, _PC_NAME_MAX);
    if (limit <= suffixLength || limit > NAME_MAX) {
        limit = NAME_MAX;
    }
    std::size_t keep = std::min(name.size(), static_cast<std::size_t>(limit - suffixLength));
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return name.substr(0, keep) + suffix;
}

void CreateTemporary(std::optional<TemporaryFile>& temporary, int folder, const std::string& name,
                     mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.emplace(folder, TemporaryName(name, folder).c_str(), mode);
        if (*temporary || errno != EEXIST) {
            return;
        }
    }
}

bool SetModified(int fd, const std::optional<FileTime>& modified) {
    if (!modified) {
        return true;
    }
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(modified->seconds), modified->nanoseconds}};
    return ::futimens(fd, times) == 0;
}

// The mark, the bytes, the time and the sync, in that order; the system's reason for the first
// that failed, or 0.
int WriteAndSync(int fd, std::span<const std::uint8_t> bytes, const FileWriteOptions& options) {
    if (options.markAsWebVersion) {
        MarkAsWebVersion(fd);
    }
    if (const Transferred written = WriteFullAt(fd, bytes, 0); !written) {
        return written.error;
    }
    if (!SetModified(fd, options.modified) || ::fsync(fd) != 0) {
        return errno;
    }
    return 0;
}

void KeepOwnerAndPermissions(int fd, const struct stat& former) {
    const bool ownerKept = ::fchown(fd, former.st_uid, former.st_gid) == 0;
    if (!ownerKept && ::fchown(fd, static_cast<uid_t>(-1), former.st_gid) != 0) {
        // The group too is kept only when it is one of ours; the file stays ours.
    }
    // Set-user and set-group bits only go with the owner they were given for.
    ::fchmod(fd, former.st_mode & (ownerKept ? 07777 : 0777));
}

bool FolderTakesNoNewFile(int error) {
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// Puts the former bytes and time back after a failed write in place, as far as the system lets.
void Restore(int fd, const std::vector<std::uint8_t>& bytes, const struct stat& former) {
    const timespec times[2] = {{0, UTIME_OMIT}, former.st_mtim};
    [[maybe_unused]] const bool restored = WriteFullAt(fd, bytes, 0) &&
                                           ::ftruncate(fd, former.st_size) == 0 &&
                                           ::futimens(fd, times) == 0 && ::fsync(fd) == 0;
}

// The destination itself is written, as a file opened for writing would be. Its former bytes are
// kept aside and put back if any step fails; a signal waits until the file is whole again, one way
// or the other.
void WriteInPlace(const Destination& destination, std::span<const std::uint8_t> bytes,
                  const FileWriteOptions& options, const std::string& path) {
    UniqueFd fd(::openat(destination.folder, destination.name.c_str(),
                         O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat former {};
    if (!fd || ::fstat(fd.Get(), &former) != 0) {
        throw EFCreateError(path, errno);
    }
    if (!S_ISREG(former.st_mode) || former.st_size > kMaxInPlaceBytes) {
        throw EFCreateError(path, S_ISREG(former.st_mode) ? EFBIG : 0);
    }
    std::vector<std::uint8_t> formerBytes(static_cast<std::size_t>(former.st_size));
    if (const Transferred read = ReadFullAt(fd.Get(), formerBytes, 0);
        !read || read.bytes != formerBytes.size()) {
        throw EFCreateError(path, read.error);
    }
    const SignalSafeSection section;
    int error = WriteAndSync(fd.Get(), bytes, options);
    if (error == 0 &&
        (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.Get()) != 0)) {
        error = errno;
    }
    // Closing may report a write that failed late; a second descriptor is left to put things back.
    const UniqueFd spare(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
    if (error == 0 && !fd.Close()) {
        error = errno;
    }
    if (error != 0) {
        Restore(fd ? fd.Get() : spare.Get(), formerBytes, former);
        throw EWriteError(path, error);
    }
}

// Where a file system can neither rename without replacing nor link (FAT, exFAT, some network
// shares): the name is checked free, then the whole, synced temporary file takes it, so that no
// name ever holds a partial file. Only another writer taking the name between the two steps could
// be replaced.
void GiveNameChecked(int folder, const char* temporary, const char* name, const std::string& path) {
    struct stat taken {};
    if (::fstatat(folder, name, &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        throw EFileExists(path);
    }
    if (errno != ENOENT || ::renameat(folder, temporary, folder, name) != 0) {
        throw EFCreateError(path, errno);
    }
}

void Write(Destination destination, std::span<const std::uint8_t> bytes, const FileWriteOptions& options,
           const std::string& path) {
    const bool replacing = options.existing == ExistingFile::Replace;
    if (!IsFileName(destination.name)) {
        throw EFCreateError(path, EISDIR);
    }
    if (replacing) {
        FollowLinks(destination, path);
    }
    const int folder = destination.folder;
    const char* name = destination.name.c_str();

    struct stat existing {};
    const bool exists = ::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        throw EFCreateError(path, errno);
    }
    if (exists && !replacing) {
        throw EFileExists(path);
    }
    // What replaces must be a file that could be opened for writing.
    if (exists && !S_ISREG(existing.st_mode)) {
        throw EFCreateError(path, S_ISDIR(existing.st_mode) ? EISDIR : 0);
    }
    if (exists && ::faccessat(folder, name, W_OK, AT_EACCESS) != 0) {
        throw EFCreateError(path, errno);
    }

    std::optional<TemporaryFile> temporary;
    CreateTemporary(temporary, folder, destination.name, exists ? 0600 : 0666);
    if (!*temporary) {
        const int error = errno;
        if (exists && FolderTakesNoNewFile(error)) {
            WriteInPlace(destination, bytes, options, path);
            return;
        }
        throw EFCreateError(path, error);
    }
    TemporaryFile& file = *temporary;
    if (exists) {
        KeepOwnerAndPermissions(file.Descriptor(), existing);
    }
    int error = WriteAndSync(file.Descriptor(), bytes, options);
    if (!file.CloseDescriptor() && error == 0) {
        error = errno;
    }
    if (error != 0) {
        throw EWriteError(path, error);
    }

    if (void (*hook)() = beforeFinalStep.load()) {
        hook();
    }
    if (replacing) {
        if (::renameat(folder, file.Name(), folder, name) != 0) {
            error = errno;
            temporary.reset();
            // A sticky folder lets no one but its owner replace another user's file.
            if (exists && (error == EPERM || error == EACCES)) {
                WriteInPlace(destination, bytes, options, path);
                return;
            }
            throw EFCreateError(path, error);
        }
    } else {
        switch (MoveWithoutReplacing(folder, file.Name(), name,
                                     withoutLinks.load() ? MoveMethod::None : MoveMethod::Rename)) {
        case MoveResult::Moved:
            break;
        case MoveResult::NameTaken:
            throw EFileExists(path);
        case MoveResult::Unsupported:
            GiveNameChecked(folder, file.Name(), name, path);
            break;
        case MoveResult::Failed:
            throw EFCreateError(path, errno);
        }
    }
    file.Keep();
    ::fsync(folder);
}

} // namespace

void SetBeforeFinalStepForTests(void (*hook)()) {
    beforeFinalStep.store(hook);
}

void SetWithoutLinksForTests(bool without) {
    withoutLinks.store(without);
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
               const FileWriteOptions& options) {
    const fs::path where(path);
    Destination destination;
    destination.name = where.filename().string();
    destination.owned = OpenFolder(AT_FDCWD, where.has_parent_path() ? where.parent_path().string() : ".");
    if (!destination.owned) {
        throw EFCreateError(path, errno);
    }
    destination.folder = destination.owned.Get();
    Write(std::move(destination), bytes, options, path);
}

void WriteFileAt(int folder, const std::string& name, const std::string& path,
                 std::span<const std::uint8_t> bytes, const FileWriteOptions& options) {
    Destination destination;
    destination.folder = folder;
    destination.name = name;
    Write(std::move(destination), bytes, options, path);
}

} // namespace varnelio
