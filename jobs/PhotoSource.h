#pragma once
// Where a photo of the batch is read from and its web version written to. A photo that a walk
// found is opened in its folder, and that folder is opened again from the walked argument down,
// name by name, following no link (WalkedFolder.h): a folder moved or swapped for a link since the
// walk makes the photo fail instead of sending anything elsewhere. An argument is opened by its
// path, as given.
//
//   PhotoSource source = OpenPhoto(job);       // EFOpenError, or Exception for a changed folder
//   ConvertPhoto(source.file.get(), ...);
//   WriteWebVersion(job, job.versions[0].output, settings, source, bytes, write);

#include "jobs/BatchJob.h"
#include "jobs/JobSettings.h"
#include "platform/core/FileOpening.h"
#include "platform/core/FileWriting.h"

#include <span>

namespace varnelio {

struct PhotoSource {
    UniqueFd folder; // the walked folder; empty for an argument
    FileStream file;
};

PhotoSource OpenPhoto(const BatchJob& job);

// The row of the settings' formats the photo's first bytes are of, whatever its name says (a PNG
// named ".jpg" is read as a PNG); the file is left at its start. NotAPhoto when it is of none.
const PhotoFormat& ContentFormat(const PhotoSource& source, const std::string& photo,
                                 const JobSettings& settings);
// The same of an open file, among these formats.
const PhotoFormat& ContentFormat(std::FILE* file, const std::string& photo,
                                 std::span<const PhotoFormat* const> formats);

// The photo's modification time as the system keeps it, whatever its year.
FileTime ModificationTime(const PhotoSource& source, const std::string& photo);

// One of the photo's outputs: beside the photo, in the folder it was read from; under an output
// folder, in its subfolder there (the place it had in the walked tree or in its list), made as
// needed.
void WriteWebVersion(const BatchJob& job, const std::string& output, const JobSettings& settings,
                     const PhotoSource& source, std::span<const std::uint8_t> bytes,
                     const FileWriteOptions& write);

} // namespace varnelio
