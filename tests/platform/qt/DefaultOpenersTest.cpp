// A program of its own: GIO reads the XDG folders once per process, so this one test must be the
// first and only one to ask it.

#include "platform/core/FileBytes.h"
#include "platform/qt/OpenWith.h"
#include "tests/platform/qt/TempHome.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace varnelio {
namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    WriteFileReplacing(path.string(),
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct Openers {
    std::string Default;
    std::vector<std::string> Registered;
};

// What `gio mime` tells a GIO-based file manager about the type, read in a process of its own.
Openers AskGio(const std::string& type) {
    QProcess gio;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), QString::fromStdString(type)});
    EXPECT_TRUE(gio.waitForFinished());
    std::istringstream lines(gio.readAllStandardOutput().toStdString());
    Openers openers;
    std::string line;
    bool registered = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("Default application for")) {
            openers.Default = line.substr(line.rfind(": ") + 2);
        } else if (!line.starts_with("\t")) {
            registered = line.starts_with("Registered applications");
        } else if (registered) {
            openers.Registered.push_back(line.substr(1));
        }
    }
    return openers;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(DefaultOpeners, GioFileManagersListTheEntryAndKeepTheDefaultsTheyHad) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (tool.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) {
        GTEST_SKIP() << "needs gio (libglib2.0-bin) and update-desktop-database (desktop-file-utils)";
    }
    test::TempHome home;
    // The system's photo viewer takes both types; another program is the user's choice for BMP.
    const std::filesystem::path system = home.SystemDataDir() / "applications";
    WriteText(system / "visionneuse.desktop", "[Desktop Entry]\nType=Application\nName=Visionneuse\n"
                                              "Exec=true %f\nMimeType=image/jpeg;image/bmp;\n");
    WriteText(system / "autre.desktop",
              "[Desktop Entry]\nType=Application\nName=Autre\nExec=true %f\nMimeType=image/bmp;\n");
    ASSERT_EQ(QProcess::execute(tool, {QString::fromStdString(system.string())}), 0);
    WriteText(home.ConfigHome() / "mimeapps.list", "[Default Applications]\nimage/bmp=autre.desktop\n");
    ASSERT_EQ(AskGio("image/jpeg").Default, "visionneuse.desktop");

    InstallOpenWithEntry("Varnelio", "\"" + program.toStdString() + "\"", "org.example.Varnelio");
    FinishOpenWithUpdates();

    const Openers jpeg = AskGio("image/jpeg");
    EXPECT_EQ(jpeg.Default, "visionneuse.desktop");
    EXPECT_TRUE(Has(jpeg.Registered, "Varnelio.desktop"));
    const Openers bmp = AskGio("image/bmp");
    EXPECT_EQ(bmp.Default, "autre.desktop");
    EXPECT_TRUE(Has(bmp.Registered, "Varnelio.desktop"));

    // Later starts find the entry known and leave the user's choices file as it is.
    const std::vector<std::uint8_t> choices = ReadWholeFile((home.ConfigHome() / "mimeapps.list").string());
    InstallOpenWithEntry("Varnelio", "\"" + program.toStdString() + "\"", "org.example.Varnelio");
    FinishOpenWithUpdates();
    EXPECT_EQ(ReadWholeFile((home.ConfigHome() / "mimeapps.list").string()), choices);
}

} // namespace
} // namespace varnelio
