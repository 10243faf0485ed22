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
// meantime, whatever took it. Replacing one:
// - a symbolic link stays a link and its target is written (unless another user planted it in a
//   sticky folder open to all, such as /tmp: the system's own rule for following links there);
// - the file keeps its permission bits, and its owner and group where the system allows it;
// - a folder that cannot take a new file while the destination can be written (a read-only folder,
//   another user's file in a sticky folder) has the destination written in place, its former bytes
//   put back if the write fails.
// Errors: EFCreateError "Impossible de créer le fichier <path>" (also for a destination that is not
// a regular file, or that cannot be written), EWriteError (the disk is full), EFileExists.
// Temporary files in flight are removed on SIGINT, SIGTERM and SIGHUP (TemporaryFiles.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace varnelio {

enum class ExistingFile { Replace, Keep };

struct FileWriteOptions {
    ExistingFile existing = ExistingFile::Replace;
    // The file's modification time, set before it takes its name.
    std::optional<std::filesystem::file_time_type> modified;
};

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
               const FileWriteOptions& options = {});

// Tests only: called once the temporary file is complete and on disk, before it takes its name
// (null for none).
void SetBeforeFinalStepForTests(void (*hook)());

} // namespace varnelio
