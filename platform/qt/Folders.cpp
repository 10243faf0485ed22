#include "platform/qt/Folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <unistd.h>

namespace varnelio {

std::string ExpandFileName(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return path;
    }
    // ".." is kept: through a symbolic link it does not always lead where dropping a step would.
    std::filesystem::path expanded;
    // With /home/ana as the current folder, "./a/../b.jpg" is first "/home/ana/./a/../b.jpg" and
    // leaves here as "/home/ana/a/../b.jpg".
    for (const std::filesystem::path& step : absolute) {
        if (step != ".") {
            expanded /= step;
        }
    }
    return expanded.string();
}

bool DirectoryExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool FolderIsWritable(const std::string& path) {
    // Creating a file in a folder takes search permission (X_OK) as well as write permission.
    return DirectoryExists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool IsInstalledProgramFolder(const std::string& programFolder, const std::string& desktopFileName) {
    if (programFolder.empty() || desktopFileName.empty()) {
        return false;
    }
    std::error_code error;
    // For "/usr/bin" this tests a path under /usr/bin/../share/applications; the system resolves
    // the "..", so the program folder itself must exist.
    return std::filesystem::is_regular_file(std::filesystem::path(programFolder) / ".." / "share" /
                                                "applications" / (desktopFileName + ".desktop"),
                                            error);
}

std::string DefaultPhotoFolder() {
    std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    // A home of "/" already ends in a slash and stays as it is.
    if (home.empty() || home.back() != '/') {
        home += '/';
    }
    return home;
}

std::string UserDataFolder() {
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .toStdString();
}

std::string UserCacheFolder() {
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .toStdString();
}

} // namespace varnelio
