#include "platform/qt/OpenWith.h"

#include "platform/core/Exceptions.h"
#include "platform/qt/ChangedFiles.h"
#include "platform/qt/DefaultOpeners.h"
#include "platform/qt/Folders.h"
#include "platform/qt/ShellLinks.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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
// writes it, from every entry of the folder. It runs beside the start-up, so that the window
// shows without waiting for it; what must follow it (done) runs once it ended, at the latest when
// FinishOpenWithUpdates waits for it. Without the tool the entry is still there for the file
// managers that read entries themselves, and nothing follows.
class MimeCacheRefresh {
public:
    MimeCacheRefresh(const QString& tool, const std::string& folder, std::function<void()> done)
        : done_(std::move(done)) {
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(&process_, &QProcess::finished, [this] { Finish(); });
        QObject::connect(&process_, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                done_ = nullptr;
            }
        });
        process_.start(tool, {QStringLiteral("--quiet"), QFile::decodeName(folder.c_str())});
    }

    bool Running() const { return process_.state() != QProcess::NotRunning; }

    // Waits for the tool (killing it past a bound) and runs what follows it.
    void Wait() {
        if (Running() && !process_.waitForFinished(10000)) {
            done_ = nullptr;
            process_.kill();
            process_.waitForFinished(1000);
        }
        Finish();
    }

private:
    void Finish() {
        if (done_ && process_.exitStatus() == QProcess::NormalExit) {
            auto done = std::move(done_);
            done_ = nullptr;
            done();
        }
    }

    QProcess process_;
    std::function<void()> done_;
};

std::vector<std::unique_ptr<MimeCacheRefresh>>& PendingRefreshes() {
    static std::vector<std::unique_ptr<MimeCacheRefresh>> pending;
    return pending;
}

QString MimeCacheTool() {
    return QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
}

void RefreshMimeCache(const std::string& folder, std::function<void()> done = nullptr) {
    const QString tool = MimeCacheTool();
    if (tool.isEmpty()) {
        return;
    }
    auto& pending = PendingRefreshes();
    static const bool finishedWithQt = [] {
        // No process object may outlive Qt, whoever forgot to wait.
        qAddPostRoutine(FinishOpenWithUpdates);
        return true;
    }();
    (void)finishedWithQt;
    std::erase_if(pending, [](const auto& refresh) { return !refresh->Running(); });
    pending.push_back(std::make_unique<MimeCacheRefresh>(tool, folder, std::move(done)));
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
        try {
            WriteFileIfChanged(destination,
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

    // Asked before the new entry is seen: the programs that open photos now. Once the cache lists
    // the entry for every type, a start has nothing to ask nor to bring up to date.
    std::vector<std::pair<std::string, std::string>> formerDefaults;
    if (!MimeCacheTool().isEmpty()) {
        for (const std::string& type : PhotoMimeTypes) {
            if (!MimeCacheLists(folder, type, entry)) {
                formerDefaults.emplace_back(type, Presenter<TDefaultOpeners>().DefaultFor(type));
            }
        }
    }
    if (!desktopFileName.empty()) {
        InstallUserIcons();
    }
    const bool written = CreateShellLink(target, folder + "/" + name, desktopFileName);
    if (!written && formerDefaults.empty()) {
        return;
    }
    // The user's folder comes first for the desktop: left at that, the new entry would become the
    // default wherever no mimeapps.list names one.
    RefreshMimeCache(folder, [folder, entry, formerDefaults] {
        for (const auto& [type, former] : formerDefaults) {
            if (!former.empty() && former != entry && MimeCacheLists(folder, type, entry)) {
                Presenter<TDefaultOpeners>().SetDefault(type, former);
            }
        }
    });
}

void FinishOpenWithUpdates() {
    auto& pending = PendingRefreshes();
    for (const auto& refresh : pending) {
        refresh->Wait();
    }
    pending.clear();
}

} // namespace varnelio
