#include "PhotoSource.h"

#include "Exceptions.h"
#include "FailureText.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
    return SystemErrorText(std::error_code(error, std::generic_category()));
}

// The output folder, then each folder of `subfolder` under it, made when missing.
UniqueFd OpenOutputFolder(const std::string& outputDir, const std::string& subfolder) {
    std::error_code ec;
    if (!fs::is_directory(outputDir, ec)) {
        fs::create_directories(outputDir, ec);
        if (ec) {
            throw Exception("Impossible de créer le dossier " + outputDir + " : " + SystemErrorText(ec));
        }
    }
    UniqueFd folder(::open(outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string path = outputDir;
    for (std::size_t at = 0; folder && at < subfolder.size();) {
        const std::size_t end = std::min(subfolder.find('/', at), subfolder.size());
        const std::string name = subfolder.substr(at, end - at);
        at = end + 1;
        path = (fs::path(path) / name).string();
        if (::mkdirat(folder.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
            throw Exception("Impossible de créer le dossier " + path + " : " + Reason(errno));
        }
        folder = UniqueFd(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!folder) {
        throw Exception("Impossible de créer le dossier " + path + " : " + Reason(errno));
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
        const int error = errno;
        throw Exception("Impossible d'ouvrir le fichier " + job.photo + " : " +
                        (error == ESTALE || error == ELOOP || error == ENOTDIR
                             ? std::string("son dossier a été déplacé ou remplacé depuis le parcours")
                             : Reason(error)));
    }
    source.file = StreamOf(OpenRegularFileAt(source.folder.Get(), job.name, job.photo), job.photo);
    return source;
}

FileTime ModificationTime(const PhotoSource& source, const std::string& photo) {
    struct stat info {};
    if (::fstat(::fileno(source.file.get()), &info) != 0) {
        throw Exception("Impossible de lire la date de " + photo + " : " + Reason(errno));
    }
    return info.st_mtim;
}

void WriteWebVersion(const BatchJob& job, const std::string& output, const JobSettings& settings,
                     const PhotoSource& source, std::span<const std::uint8_t> bytes,
                     const FileWriteOptions& write) {
    const std::string name = fs::path(output).filename().string();
    if (!settings.outputDir.empty()) {
        const UniqueFd folder =
            OpenOutputFolder(settings.outputDir, job.folder ? job.folder->Subfolder() : "");
        WriteFileAt(folder.Get(), name, output, bytes, write);
    } else if (source.folder) {
        WriteFileAt(source.folder.Get(), name, output, bytes, write);
    } else {
        WriteFile(output, bytes, write);
    }
}

} // namespace varnelio
