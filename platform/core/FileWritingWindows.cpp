/*
 * Puts the bytes in a randomly named temporary file in the destination's own folder, flushes them
 * to the disk, then renames that file through its open descriptor. WriteFile splits the path and
 * opens the folder, WriteFileAt is given one already open, and both end in Write, which turns each
 * failure it detects into an exception carrying the full path. The order matters: refusals that
 * need no writing come first and the rename comes after the flush, so the name never shows bytes
 * that have not been flushed.
 */
#include "platform/core/FileWriting.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileStatus.h"
#include "platform/core/FullTransfer.h"
#include "platform/core/RandomSeed.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/UniqueFd.h"
#include "platform/core/WebVersionMark.h"
#include "platform/core/windows/PosixCalls.h"
#include "platform/core/windows/WideText.h"
#include "platform/core/windows/WindowsFiles.h"

#include <windows.h>

#include <atomic>
#include <optional>

namespace varnelio {

namespace {

std::atomic<void (*)()> beforeFinalStep{nullptr};
std::atomic<bool> withoutLinks{false};

// As NTFS and FAT count a name: in UTF-16 units.
constexpr std::size_t kMaxNameUnits = 255;

// A colon is refused along with the separators, since Windows would read "a.jpg:b" as a stream of
// a.jpg rather than as a file of that name.
bool IsFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// "<name>.<12 hex digits>.tmp", the name cut (at a character boundary) so that the whole fits in
// 255 UTF-16 units.
std::string TemporaryName(const std::string& name) {
    const std::uint64_t mixed = RandomSeed();
    char suffix[24];
    // The suffix is 17 ASCII characters, so as many UTF-16 units, which leaves up to 238 units for
    // the name.
    const int suffixLength = std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                                           static_cast<unsigned long long>(mixed & 0xFFFFFFFFFFFFull));
    std::size_t keep = name.size();
    // Measured in wide text because bytes and units differ: "é" takes two bytes in UTF-8 but one
    // unit.
    while (keep > 0 && Wide(std::string_view(name).substr(0, keep)).size() + suffixLength > kMaxNameUnits) {
        --keep;
        // Bytes of the form 10xxxxxx continue a character. Cutting into "é" (C3 A9) lands on A9,
        // steps back to C3 and stops there, so both bytes go.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
    }
    return name.substr(0, keep) + suffix;
}

// Draws another name only when the last one was taken, up to 100 times. On any other failure, or
// after the last attempt, `temporary` holds the failed file and errno the reason, which the caller
// reads at once.
void CreateTemporary(std::optional<TemporaryFile>& temporary, int folder, const std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.emplace(folder, TemporaryName(name).c_str(), 0666);
        if (*temporary || errno != EEXIST) {
            return;
        }
    }
}

FILETIME WindowsTime(const FileTime& time) {
    // FILETIME counts steps of 100 ns from 1601, hence the constant that moves the origin from
    // 1970. For 1 s and 250 ns this gives 10000000 + 2 + 116444736000000000; the remainder under
    // 100 ns is dropped.
    const std::int64_t ticks = time.seconds * 10000000 + time.nanoseconds / 100 + 116444736000000000LL;
    FILETIME result{};
    result.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    return result;
}

// The mark, the bytes, the time and the flush to the disk, in that order; the reason for the
// first that failed, or 0.
int WriteAndFlush(int fd, std::span<const std::uint8_t> bytes, const FileWriteOptions& options) {
    if (options.markAsWebVersion) {
        MarkAsWebVersion(fd);
    }
    if (const Transferred written = WriteFullAt(fd, bytes, 0); !written) {
        return written.error;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(HandleOfDescriptor(fd));
    // Set after the bytes, as writing them would change the modification time again, and before
    // the flush.
    if (options.modified) {
        const FILETIME modified = WindowsTime(*options.modified);
        if (!SetFileTime(handle, nullptr, nullptr, &modified)) {
            return ErrnoOf(GetLastError());
        }
    }
    return FlushFileBuffers(handle) ? 0 : ErrnoOf(GetLastError());
}

void Write(int folder, const std::string& name, const std::string& path, std::span<const std::uint8_t> bytes,
           const FileWriteOptions& options) {
    const bool replacing = options.existing == ExistingFile::Replace;
    if (!IsFileName(name)) {
        throw EFCreateError(path, EISDIR);
    }
    struct stat existing {};
    // Looks at the name itself without following a link. ENOENT is the one failure that means the
    // name is free; any other stops the write.
    const bool exists = FileStatusAt(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        throw EFCreateError(path, errno);
    }
    // Spares the work when the name is already taken. It does not settle the matter, as the name
    // may still be taken while the bytes are written; the rename below decides.
    if (exists && !replacing) {
        throw EFileExists(path);
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        throw EFCreateError(path, EISDIR);
    }
    // A read-only file stays as it is, as opening it for writing would fail.
    if (exists && (existing.st_mode & 0200) == 0) {
        throw EFCreateError(path, EACCES);
    }

    std::optional<TemporaryFile> temporary;
    CreateTemporary(temporary, folder, name);
    if (!*temporary) {
        throw EFCreateError(path, errno);
    }
    TemporaryFile& file = *temporary;
    if (const int error = WriteAndFlush(file.Descriptor(), bytes, options); error != 0) {
        throw EWriteError(path, error);
    }
    // Loaded once into a local, so that a hook reset to null by another thread cannot slip between
    // the test and the call.
    if (void (*hook)() = beforeFinalStep.load()) {
        hook();
    }
    // Made to stay, then named: the rename is the one step that shows it.
    if (!KeepTemporaryFile(file.Descriptor())) {
        throw EFCreateError(path, ErrnoOf(GetLastError()));
    }
    // `replacing` goes into the rename itself, so that checking the name and taking it are one
    // step.
    switch (RenameOpenFile(file.Descriptor(), folder, name.c_str(), replacing)) {
    case MoveResult::Moved:
        break;
    case MoveResult::NameTaken: {
        const int fd = file.Descriptor();
        // Removed again when it closes.
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(reinterpret_cast<HANDLE>(HandleOfDescriptor(fd)), FileDispositionInfo,
                                   &disposition, sizeof disposition);
        throw EFileExists(path);
    }
    default: {
        // Saved first, since the calls that mark the file for deletion may change errno.
        const int error = errno;
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(reinterpret_cast<HANDLE>(HandleOfDescriptor(file.Descriptor())),
                                   FileDispositionInfo, &disposition, sizeof disposition);
        throw EFCreateError(path, error);
    }
    }
    file.Keep();
    // The file already bears its final name here, so an error from closing it comes after the
    // former file has been replaced.
    if (!file.CloseDescriptor()) {
        throw EWriteError(path, errno);
    }
}

// The folder part of a path and its file name; "\" and "/" both separate.
std::pair<std::string, std::string> Split(const std::string& path) {
    // "C:\a\b.jpg" gives "C:\a\" and "b.jpg"; the separator stays with the folder, so that
    // "\b.jpg" gives "\" and not an empty folder. A path ending in a separator gives an empty
    // name, which Write refuses.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        const std::size_t colon = path.find(':');
        // A drive without a separator means that drive's current folder: "C:b.jpg" gives "C:." and
        // "b.jpg".
        return colon == 1 ? std::pair{path.substr(0, 2) + ".", path.substr(2)}
                          : std::pair{std::string("."), path};
    }
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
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
    const auto [folderPath, name] = Split(path);
    // Held open until Write returns, so that every step works in this same folder even if its path
    // comes to name another.
    const UniqueFd folder(::openat(AT_FDCWD, folderPath.c_str(), O_RDONLY | O_DIRECTORY));
    if (!folder) {
        throw EFCreateError(path, errno);
    }
    Write(folder.Get(), name, path, bytes, options);
}

void WriteFileAt(int folder, const std::string& name, const std::string& path,
                 std::span<const std::uint8_t> bytes, const FileWriteOptions& options) {
    Write(folder, name, path, bytes, options);
}

} // namespace varnelio
