#include "FileWriting.h"

#include "Exceptions.h"
#include "RenameNoReplace.h"
#include "TemporaryFiles.h"
#include "UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

std::atomic<void (*)()> beforeFinalStep{nullptr};

// As the system counts them before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// The rule the system applies when it follows a link itself: in a sticky folder that anyone may
// write to (/tmp), a link is followed only if it belongs to the folder's owner or to us, so that
// no other user can plant one that sends our bytes over a file of ours.
bool MayFollow(const fs::path& link) {
    struct stat linkInfo {};
    struct stat folderInfo {};
    const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
    if (::lstat(link.c_str(), &linkInfo) != 0 || ::stat(folder.c_str(), &folderInfo) != 0) {
        return false;
    }
    const bool shared = (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;
    return !shared || linkInfo.st_uid == folderInfo.st_uid || linkInfo.st_uid == ::geteuid();
}

// Where the bytes of a replacing write go: the end of a chain of symbolic links, which need not
// exist yet.
std::string FollowLinks(const std::string& path) {
    fs::path current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) {
            return current.string();
        }
        const fs::path target = fs::read_symlink(current, ec);
        if (ec || !MayFollow(current)) {
            throw EFCreateError(path);
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw EFCreateError(path);
}

struct Destination {
    UniqueFd folder;
    bool folderCanSync = true;
    std::string name;
};

Destination OpenDestination(const std::string& target, const std::string& path) {
    const fs::path where(target);
    Destination destination;
    destination.name = where.filename().string();
    if (destination.name.empty() || destination.name == "." || destination.name == "..") {
        throw EFCreateError(path);
    }
    const std::string folder = where.has_parent_path() ? where.parent_path().string() : ".";
    destination.folder.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!destination.folder) {
        // A folder that may be searched but not listed still takes files; it cannot be synced.
        destination.folder.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        destination.folderCanSync = false;
    }
    if (!destination.folder) {
        throw EFCreateError(path);
    }
    return destination;
}

// "<name>.<12 hex digits>.tmp", the name cut (at a character boundary) so that the whole fits
// the folder's limit.
std::string TemporaryName(const std::string& name, int folder) {
    static const std::uint64_t seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t mixed = seed + 0x9E3779B97F4A7C15ull * (counter.fetch_add(1) + 1);
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    mixed ^= mixed >> 31;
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

// pwrite or pread from the file's start until every byte has gone.
template <typename Byte, typename Transfer> bool TransferAll(std::span<Byte> bytes, Transfer transfer) {
    off_t at = 0;
    while (!bytes.empty()) {
        const ssize_t done = transfer(bytes.data(), bytes.size(), at);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(done));
        at += done;
    }
    return true;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    return TransferAll(
        bytes, [fd](const void* data, std::size_t size, off_t at) { return ::pwrite(fd, data, size, at); });
}

bool ReadAll(int fd, std::span<std::uint8_t> bytes) {
    return TransferAll(bytes,
                       [fd](void* data, std::size_t size, off_t at) { return ::pread(fd, data, size, at); });
}

bool SetModified(int fd, const std::optional<fs::file_time_type>& modified) {
    if (!modified) {
        return true;
    }
    using namespace std::chrono;
    const auto sinceEpoch = file_clock::to_sys(*modified).time_since_epoch();
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(wholeSeconds.count()),
         static_cast<long>(duration_cast<nanoseconds>(sinceEpoch - wholeSeconds).count())}};
    return ::futimens(fd, times) == 0;
}

void KeepOwnerAndPermissions(int fd, const struct stat& former) {
    const bool ownerKept = ::fchown(fd, former.st_uid, former.st_gid) == 0;
    if (!ownerKept) {
        // The group alone, when it is one of ours.
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), former.st_gid));
    }
    // Set-user and set-group bits only go with the owner they were given for.
    ::fchmod(fd, former.st_mode & (ownerKept ? 07777 : 0777));
}

bool FolderTakesNoNewFile(int error) {
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// The destination itself is written, as a file opened for writing would be. The former bytes
// that the new ones cover are kept aside and put back if the write fails; a signal waits until
// the file is whole again, one way or the other.
void WriteInPlace(const Destination& destination, std::span<const std::uint8_t> bytes,
                  const FileWriteOptions& options, const std::string& path) {
    UniqueFd fd(::openat(destination.folder.Get(), destination.name.c_str(),
                         O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat former {};
    if (!fd || ::fstat(fd.Get(), &former) != 0 || !S_ISREG(former.st_mode)) {
        throw EFCreateError(path);
    }
    std::vector<std::uint8_t> covered(std::min(bytes.size(), static_cast<std::size_t>(former.st_size)));
    if (!ReadAll(fd.Get(), covered)) {
        throw EFCreateError(path);
    }
    const SignalSafeSection section;
    if (!WriteAll(fd.Get(), bytes) || ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) {
        WriteAll(fd.Get(), covered);
        static_cast<void>(::ftruncate(fd.Get(), former.st_size));
        ::fsync(fd.Get());
        throw EWriteError();
    }
    const bool synced = SetModified(fd.Get(), options.modified) && ::fsync(fd.Get()) == 0;
    if (!fd.Close() || !synced) {
        throw EWriteError();
    }
}

} // namespace

void SetBeforeFinalStepForTests(void (*hook)()) {
    beforeFinalStep.store(hook);
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
               const FileWriteOptions& options) {
    const bool replacing = options.existing == ExistingFile::Replace;
    const Destination destination = OpenDestination(replacing ? FollowLinks(path) : path, path);
    const int folder = destination.folder.Get();
    const char* name = destination.name.c_str();

    struct stat existing {};
    const bool exists = ::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        throw EFCreateError(path);
    }
    if (exists && !replacing) {
        throw EFileExists(path);
    }
    // What replaces must be a file that could be opened for writing.
    if (exists && (!S_ISREG(existing.st_mode) || ::faccessat(folder, name, W_OK, AT_EACCESS) != 0)) {
        throw EFCreateError(path);
    }

    std::optional<TemporaryFile> temporary;
    CreateTemporary(temporary, folder, destination.name, exists ? 0600 : 0666);
    if (!*temporary) {
        if (exists && FolderTakesNoNewFile(errno)) {
            WriteInPlace(destination, bytes, options, path);
            return;
        }
        throw EFCreateError(path);
    }
    TemporaryFile& file = *temporary;
    if (exists) {
        KeepOwnerAndPermissions(file.Descriptor(), existing);
    }
    const bool written = WriteAll(file.Descriptor(), bytes) &&
                         SetModified(file.Descriptor(), options.modified) && ::fsync(file.Descriptor()) == 0;
    const bool closed = file.CloseDescriptor();
    if (!written || !closed) {
        throw EWriteError();
    }

    if (void (*hook)() = beforeFinalStep.load()) {
        hook();
    }
    if (replacing) {
        if (::renameat(folder, file.Name(), folder, name) != 0) {
            const int error = errno;
            temporary.reset();
            // A sticky folder lets no one but its owner replace another user's file.
            if (exists && (error == EPERM || error == EACCES)) {
                WriteInPlace(destination, bytes, options, path);
                return;
            }
            throw EFCreateError(path);
        }
    } else {
        switch (MoveWithoutReplacing(folder, file.Name(), name)) {
        case MoveResult::Moved:
            break;
        case MoveResult::NameTaken:
            throw EFileExists(path);
        case MoveResult::Failed:
            throw EFCreateError(path);
        }
    }
    file.Keep();
    if (destination.folderCanSync) {
        ::fsync(folder);
    }
}

} // namespace varnelio
