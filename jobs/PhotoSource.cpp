/*
 * Opens a photo, tells its format from its content and writes its versions. For a walked photo,
 * OpenPhoto keeps the folder's descriptor in the PhotoSource beside the stream, and
 * WriteWebVersion later writes through that descriptor, so the output lands in the very folder the
 * photo was read from even if its path has changed meanwhile. The source must therefore stay alive
 * until the last version is written.
 */
#include "jobs/PhotoSource.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FilePaths.h"
#include "platform/core/FileStatus.h"
#include "platform/core/FileStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

// The output folder, then each folder of `subfolder` under it, made when missing.
UniqueFd OpenOutputFolder(const std::string& outputDir, const std::string& subfolder) {
    std::error_code ec;
    if (!fs::is_directory(PathOf(outputDir), ec)) {
        fs::create_directories(PathOf(outputDir), ec);
        if (ec) {
            throw EFolderCreateError(outputDir, ec.value());
        }
    }
    UniqueFd folder(::openat(AT_FDCWD, outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string path = outputDir;
    // Takes one name per turn: for "2019/mai", `end` is 4 and the name "2019", then `at` is 5 and
    // the name "mai"; `at` then passes the size and the loop stops. An empty subfolder makes no
    // turn and gives the output folder itself.
    for (std::size_t at = 0; folder && at < subfolder.size();) {
        const std::size_t end = std::min(subfolder.find('/', at), subfolder.size());
        const std::string name = subfolder.substr(at, end - at);
        at = end + 1;
        path = JoinPath(path, name);
        // EEXIST is accepted because an earlier photo or run may have made the folder. If the name
        // belongs to a plain file, the O_DIRECTORY open below fails, the loop ends, and `path`
        // names the culprit in the exception.
        if (::mkdirat(folder.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
            throw EFolderCreateError(path, errno);
        }
        folder = UniqueFd(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!folder) {
        throw EFolderCreateError(path, errno);
    }
    return folder;
}

} // namespace

PhotoSource OpenPhoto(const BatchJob& job) {
    PhotoSource source;
    if (!job.folder) {
        source.file = OpenRegularFileStream(job.photo);
        return source;
    }
    source.folder = OpenWalkedFolder(*job.folder);
    if (!source.folder) {
        // Copied at once, since later calls may change errno.
        const int error = errno;
        if (error == ESTALE || error == ELOOP || error == ENOTDIR) {
            throw EFOpenError::FolderReplaced(job.photo);
        }
        throw EFOpenError(job.photo, error);
    }
    source.file = StreamOf(OpenRegularFileAt(source.folder.Get(), job.name, job.photo), job.photo);
    return source;
}

const PhotoFormat& ContentFormat(const PhotoSource& source, const std::string& photo,
                                 const JobSettings& settings) {
    return ContentFormat(source.file.get(), photo, settings.formats);
}

const PhotoFormat& ContentFormat(std::FILE* file, const std::string& photo,
                                 std::span<const PhotoFormat* const> formats) {
    const FileHead head = ReadStreamHead(file, kPhotoHeadBytes);
    const PhotoFormat* format = FindPhotoFormatOfContent(formats, head.bytes, photo);
    if (format == nullptr) {
        // The second argument tells an empty file from one with unrecognised content.
        throw NotAPhoto(formats, head.size == 0);
    }
    return *format;
}

FileTime ModificationTime(const PhotoSource& source, const std::string& photo) {
    struct stat info {};
    // Asked of the open stream, not of the path: the time belongs to the file being read, even if
    // another has taken its name.
    if (FileStatus(::fileno(source.file.get()), &info) != 0) {
        throw EFileDateError(photo, errno);
    }
    return info.st_mtim;
}

void WriteWebVersion(const BatchJob& job, const std::string& output, const JobSettings& settings,
                     const PhotoSource& source, std::span<const std::uint8_t> bytes,
                     const FileWriteOptions& write) {
    const std::string name = PathOf(output).filename().string();
    // An output folder wins over the photo's own. In the first two cases the descriptor decides
    // where the file goes and only the last part of `output` names it there.
    if (!settings.outputDir.empty()) {
        const UniqueFd folder = OpenOutputFolder(settings.outputDir, job.subfolder);
        WriteFileAt(folder.Get(), name, output, bytes, write);
    } else if (source.folder) {
        WriteFileAt(source.folder.Get(), name, output, bytes, write);
    } else {
        WriteFile(output, bytes, write);
    }
}

} // namespace varnelio
