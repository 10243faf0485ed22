#pragma once
// Writing a whole file so that no reader, crash or power cut ever finds it half-written under its
// name, and the former file is never lost.
//
//   WriteFile(path, bytes);                                        // replaces what is there
//   WriteFile(path, bytes, {.existing = ExistingFile::Keep});      // EFileExists if the name is taken
//   WriteFile(path, bytes, {.modified = std::filesystem::last_write_time(photo)});
//
// The bytes go to a temporary file beside the destination ("<name>.<12 hex digits>.tmp", the name
// shortened when it would not fit), reach the disk, then take the destination's name in one step;
// the folder is synced last. Keeping an existing file, that step fails if the name was taken in the
// meantime, whatever took it; on a file system that can neither rename without replacing nor
// link (FAT, exFAT, some network mounts), the destination is created exclusively under its own
// name and written there instead, so a power cut may leave it partly written. Replacing one:
// - a symbolic link stays a link and its target is written (unless another user planted it in a
//   sticky folder open to all, such as /tmp: the system's own rule for following links there);
// - the file keeps its permission bits, and its owner and group where the system allows it;
// - a folder that cannot take a new file while the destination can be written (a read-only folder,
//   another user's file in a sticky folder) has the destination written in place, its former bytes
//   put back if any later step fails.
// Errors: EFCreateError "Impossible de créer le fichier <path>" (also for a destination that is not
// a regular file, or that cannot be written), EWriteError (the bytes could not all reach the disk),
// EFileExists; the first two carry the path and the system's reason. Temporary files in flight are
// removed on SIGINT, SIGTERM and SIGHUP (TemporaryFiles.h).

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace varnelio {

enum class ExistingFile { Replace, Keep };

// A file's time as the system keeps it, which reaches far beyond the years a file_time_type can
// hold (about 1678 to 2262).
struct FileTime {
    std::int64_t seconds = 0; // since 1970
    long nanoseconds = 0;
    FileTime() = default;
    FileTime(const timespec& time) : seconds(time.tv_sec), nanoseconds(time.tv_nsec) {}
    FileTime(std::filesystem::file_time_type time);
};

struct FileWriteOptions {
    ExistingFile existing = ExistingFile::Replace;
    // The file's modification time, set before it takes its name.
    std::optional<FileTime> modified;
    // Marked as a web version (WebVersionMark.h) before it takes its name.
    bool markAsWebVersion = false;
};

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
               const FileWriteOptions& options = {});
// The same for the file `name` of an open folder, whatever may have taken the folder's place
// under its path since; `path` names the file in errors.
void WriteFileAt(int folder, const std::string& name, const std::string& path,
                 std::span<const std::uint8_t> bytes, const FileWriteOptions& options = {});

// Tests only: called once the temporary file is complete and on disk, before it takes its name
// (null for none).
void SetBeforeFinalStepForTests(void (*hook)());
// Tests only: write as on a file system that can neither rename without replacing nor link.
void SetWithoutLinksForTests(bool withoutLinks);

} // namespace varnelio
