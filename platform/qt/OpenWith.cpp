#include "OpenWith.h"

#include "DefaultOpeners.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "Folders.h"
#include "ShellLinks.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace varnelio {

namespace {

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool InstalledSystemWide(const std::string& desktopFileName) {
    if (desktopFileName.empty()) {
        return false;
    }
    const QString own = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        if (folder != own &&
            IsRegularFile(QFile::encodeName(folder).toStdString() + "/" + desktopFileName + ".desktop")) {
            return true;
        }
    }
    return false;
}

// What file managers read to learn which programs take which types; the desktop's own tool
// writes it, from every entry of the folder. Without the tool the entry is still there for the
// file managers that read entries themselves.
void RefreshMimeCache(const std::string& folder) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty()) {
        return;
    }
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, {QStringLiteral("--quiet"), QFile::decodeName(folder.c_str())});
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// The icon in every size, into the user's icon theme folder, where the entries' Icon= finds it.
// Only what is missing or different is written.
void InstallUserIcons() {
    const QString resources = QStringLiteral(":/icons/");
    const std::string themes = UserDataFolder() + "/icons/";
    QDirIterator files(resources + QStringLiteral("hicolor"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString resource = files.next();
        QFile source(resource);
        if (!source.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray bytes = source.readAll();
        const std::string destination =
            themes + QFile::encodeName(resource.mid(resources.size())).toStdString();
        if (IsRegularFile(destination)) {
            QFile present(QFile::decodeName(destination.c_str()));
            if (present.open(QIODevice::ReadOnly) && present.readAll() == bytes) {
                continue;
            }
        }
        try {
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(destination).parent_path(), ignored);
            WriteFileReplacing(destination,
                               std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         static_cast<std::size_t>(bytes.size())));
        } catch (const Exception&) {
            // Menus then show a generic picture.
        }
    }
}

} // namespace

bool MimeCacheLists(const std::string& folder, const std::string& type, const std::string& entry) {
    const std::string cache = folder + "/mimeinfo.cache";
    if (!IsRegularFile(cache)) {
        return false;
    }
    std::ifstream lines(cache);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(type + "=")) {
            std::istringstream entries(line.substr(type.size() + 1));
            std::string listed;
            while (std::getline(entries, listed, ';')) {
                if (listed == entry) {
                    return true;
                }
            }
        }
    }
    return false;
}

void InstallOpenWithEntry(const std::string& name, const std::string& target,
                          const std::string& desktopFileName) {
    const std::string folder = GetSpecialFolderPath(CSIDL_PROGRAMS);
    if (folder.empty()) {
        return;
    }
    const std::string entry = name + ".desktop";
    if (InstalledSystemWide(desktopFileName)) {
        std::error_code error;
        if (std::filesystem::remove(folder + "/" + entry, error)) {
            RefreshMimeCache(folder);
        }
        return;
    }

    // Asked before the new entry is seen: the programs that open photos now.
    std::vector<std::pair<std::string, std::string>> formerDefaults;
    for (const std::string& type : PhotoMimeTypes) {
        if (!MimeCacheLists(folder, type, entry)) {
            formerDefaults.emplace_back(type, Presenter<TDefaultOpeners>().DefaultFor(type));
        }
    }
    if (!desktopFileName.empty()) {
        InstallUserIcons();
    }
    CreateShellLink(target, folder + "/" + name, desktopFileName);
    RefreshMimeCache(folder);
    // The user's folder comes first for the desktop: left at that, the new entry would become the
    // default wherever no mimeapps.list names one.
    for (const auto& [type, former] : formerDefaults) {
        if (!former.empty() && former != entry && MimeCacheLists(folder, type, entry)) {
            Presenter<TDefaultOpeners>().SetDefault(type, former);
        }
    }
}

} // namespace varnelio
