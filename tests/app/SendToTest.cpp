/*
 * Checks what a start leaves in the user's data folder for file managers: a Thunar "send to"
 * entry, an "open with" entry, icons and the MIME cache. CreateWindow has written the entries when
 * it returns, but the cache is rebuilt by the external tool update-desktop-database, which may
 * still be running. Tests therefore call FinishOpenWithUpdates before they expect the cache to be
 * complete or a default viewer to have been chosen again. Those that cannot do without the tool
 * are skipped where it is not installed.
 */
#include "tests/app/WindowFixture.h"

#include "platform/core/FileBytes.h"
#include "platform/qt/OpenWith.h"

#include <QStandardPaths>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace varnelio::test {
namespace {

// A variable of the environment set for the life of the object, then given back.
class ScopedEnvironment {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; a string literal
    // does.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* former = std::getenv(name)) {
            // Copied into a string because the setenv below may invalidate the pointer that getenv
            // returned.
            former_ = former;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // A variable that was set but empty comes back as empty, while one that did not exist is
        // removed again.
        if (former_) {
            setenv(name_, former_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    // Empty when the variable did not exist before.
    std::optional<std::string> former_;
};

class SendTo : public WindowFixture {
protected:
    std::string TextOf(const std::filesystem::path& path) {
        const auto bytes = ReadWholeFile(path.string());
        return {bytes.begin(), bytes.end()};
    }
    std::filesystem::path SendToEntry() const {
        return home_.DataHome() / "Thunar" / "sendto" / "Varnelio.desktop";
    }
    std::filesystem::path OpenWithEntry() const {
        return home_.DataHome() / "applications" / "Varnelio.desktop";
    }
    // Looks in the cache of the user's applications folder, so it tells the truth about a start
    // only after FinishOpenWithUpdates.
    bool Listed(const std::string& type) const {
        return MimeCacheLists((home_.DataHome() / "applications").string(), type, "Varnelio.desktop");
    }
    // The size is the folder's name and the extension includes its dot: "48x48" and ".png" give
    // icons/hicolor/48x48/apps/org.example.Varnelio.png.
    std::filesystem::path UserIcon(const std::string& size, const std::string& extension) const {
        return home_.DataHome() / "icons" / "hicolor" / size / "apps" / ("org.example.Varnelio" + extension);
    }
};

TEST_F(SendTo, EveryStartWritesTheEntryForTheProgramThatRan) {
    std::filesystem::create_directories(SendToEntry().parent_path());
    // Stale content from an earlier start, which must be replaced and not kept.
    WriteFileReplacing(SendToEntry().string(), std::vector<std::uint8_t>{'a', 'n', 'c', 'i', 'e', 'n'});
    // The space, the quotes and the dollar sign are there to exercise the quoting of the Exec
    // line.
    app_->setExeName("/opt/mes \"outils\" $photo/varnelio");
    CreateWindow();

    // Exec is escaped twice: quoting puts a backslash before each inner quote and dollar sign,
    // then the rules for string values double that backslash. In the file the path thus reads
    // /opt/mes \\"outils\\" \\$photo/varnelio, between plain quotes.
    const std::string expected = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Varnelio\n"
                                 "Exec=\"/opt/mes \\\\\"outils\\\\\" \\\\$photo/varnelio\" %f\n"
                                 "Icon=org.example.Varnelio\n"
                                 "StartupNotify=true\n"
                                 "StartupWMClass=varnelio\n"
                                 "Categories=Graphics;Photography;\n"
                                 "MimeType=image/jpeg;image/bmp;\n";
    EXPECT_EQ(TextOf(SendToEntry()), expected);
    EXPECT_EQ(TextOf(OpenWithEntry()), expected);

    // The program has moved: the next start must write the new path over the old one.
    app_->setExeName("/usr/local/bin/varnelio");
    CreateWindow();
    EXPECT_NE(TextOf(SendToEntry()).find("\nExec=\"/usr/local/bin/varnelio\" %f\n"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SendTo, AnEntryThatCannotBeWrittenDoesNotStopTheStart) {
    std::filesystem::remove_all(home_.DataHome());
    // With a plain file in place of the data folder, neither entry can be created. The photo must
    // still open, and no error box may join its report.
    WriteFileReplacing(home_.DataHome().string(), std::vector<std::uint8_t>{'x'});
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow({photo});
    EXPECT_EQ(Boxes().size(), 1u) << "only the size report";
    EXPECT_EQ(form.PhotoFileName, photo);
}

TEST_F(SendTo, FileManagersSeeTheOpenWithEntryWithItsIconAndKeepTheirDefaultViewer) {
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
        GTEST_SKIP() << "update-desktop-database (desktop-file-utils) is not installed";
    }
    // JPEG has a default viewer before the start and BMP has none, so just one choice is expected
    // back in Chosen.
    openers_.Defaults = {{"image/jpeg", "visionneuse.desktop"}};
    CreateWindow();
    FinishOpenWithUpdates();
    EXPECT_TRUE(Listed("image/jpeg"));
    EXPECT_TRUE(Listed("image/bmp"));
    using Choice = std::pair<std::string, std::string>;
    EXPECT_EQ(openers_.Chosen, (std::vector<Choice>{{"image/jpeg", "visionneuse.desktop"}}))
        << "only the viewer that opened a type before stays its default; where none did, the entry may";
    for (const std::string size :
         {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(UserIcon(size, ".png"))) << size;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(UserIcon("scalable", ".svg")));

    // The user picks Varnelio for JPEG later: the next starts leave that choice alone.
    openers_.Defaults["image/jpeg"] = "Varnelio.desktop";
    CreateWindow();
    FinishOpenWithUpdates();
    // Still the single choice of the first start: the second one added none, since the default is
    // now the program's own entry.
    EXPECT_EQ(openers_.Chosen.size(), 1u);
    EXPECT_TRUE(Listed("image/jpeg"));
}

// The start goes on while the desktop's tool brings the MIME cache up to date: here the tool
// cannot end before the window exists, and what follows it (keeping the former viewer) still
// happens once it has.
TEST_F(SendTo, TheStartDoesNotWaitForTheMimeCache) {
    // Looked up before PATH changes. The script below runs the tool by this path; by its bare name
    // it would find itself again.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty()) {
        GTEST_SKIP() << "update-desktop-database (desktop-file-utils) is not installed";
    }
    const std::filesystem::path tools = home_.Path() / "tools";
    const std::filesystem::path gate = home_.Path() / "gate";
    std::filesystem::create_directories(tools);
    // The gate is a named pipe: a shell that opens it for reading stops there until someone opens
    // it for writing.
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    // Waits for one line from the gate, then becomes the real tool with the same arguments.
    const std::string script =
        "#!/bin/sh\nread line < '" + gate.string() + "'\nexec '" + tool.toStdString() + "' \"$@\"\n";
    const std::filesystem::path slowTool = tools / "update-desktop-database";
    WriteFileReplacing(slowTool.string(), std::vector<std::uint8_t>(script.begin(), script.end()));
    // Without the execute permission a search through PATH would pass the script over.
    std::filesystem::permissions(slowTool, std::filesystem::perms::owner_all);
    const std::string path = tools.string() + ":" + std::getenv("PATH");
    // The tools folder comes first in PATH, so the script is found before the real tool. The
    // object must exist before CreateWindow, which starts the update, and it gives PATH back at
    // the end of the test.
    const ScopedEnvironment slowPath("PATH", path);

    openers_.Defaults = {{"image/jpeg", "visionneuse.desktop"}};
    CreateWindow();
    EXPECT_TRUE(std::filesystem::exists(OpenWithEntry()));
    EXPECT_FALSE(Listed("image/jpeg")) << "the tool is still waiting";
    // The former viewer is chosen again only after the tool has ended, so nothing is recorded yet.
    EXPECT_TRUE(openers_.Chosen.empty());

    // Opening the pipe for writing lets the script's read go on, and the temporary stream is
    // closed at the end of the statement.
    std::ofstream(gate) << "go\n";
    FinishOpenWithUpdates();
    EXPECT_TRUE(Listed("image/jpeg"));
    using Choice = std::pair<std::string, std::string>;
    EXPECT_EQ(openers_.Chosen, (std::vector<Choice>{{"image/jpeg", "visionneuse.desktop"}}));
}

// A start that finds its launchers, icons and MIME cache as it would write them touches none.
TEST_F(SendTo, AnUnchangedStartWritesNothing) {
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
        GTEST_SKIP() << "update-desktop-database (desktop-file-utils) is not installed";
    }
    CreateWindow();
    // The first start must be entirely done, or its own late writes would be taken for those of
    // the second.
    FinishOpenWithUpdates();
    const std::vector<std::filesystem::path> files = {SendToEntry(), OpenWithEntry(),
                                                      OpenWithEntry().parent_path() / "mimeinfo.cache",
                                                      UserIcon("48x48", ".png")};
    std::vector<ino_t> before;
    for (const auto& file : files) {
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
        // A file that is written anew and then put in place of the old one has another inode
        // number, so an equal number shows that it was not replaced.
        before.push_back(status.st_ino);
    }
    CreateWindow();
    FinishOpenWithUpdates();
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat status {};
        ASSERT_EQ(stat(files[i].c_str(), &status), 0);
        EXPECT_EQ(status.st_ino, before[i]) << files[i] << " was written again";
    }
}

TEST_F(SendTo, WithTheProgramInstalledMenusShowItOnceAndSendToStillHasIt) {
    app_->setExeName("/usr/bin/varnelio");
    // This start comes before the installed entry exists, so it writes the user's own "open with"
    // entry, which the later start has to remove.
    CreateWindow();
    ASSERT_TRUE(std::filesystem::exists(OpenWithEntry())) << "a start before the program was installed";

    const std::filesystem::path installed =
        home_.SystemDataDir() / "applications" / "org.example.Varnelio.desktop";
    std::filesystem::create_directories(installed.parent_path());
    // The installed entry has the same content but stands in the system's data folder under
    // another file name. Left beside it, the user's entry would show the program twice in menus.
    WriteFileReplacing(installed.string(), ReadWholeFile(OpenWithEntry().string()));
    // Taken before the second start, to show that removing the entry makes no new choice of
    // default viewer.
    const std::size_t chosen = openers_.Chosen.size();
    CreateWindow();
    FinishOpenWithUpdates();
    EXPECT_FALSE(std::filesystem::exists(OpenWithEntry()));
    EXPECT_FALSE(Listed("image/jpeg"));
    EXPECT_NE(TextOf(SendToEntry()).find("\nExec=\"/usr/bin/varnelio\" %f\n"), std::string::npos);
    EXPECT_NE(TextOf(SendToEntry()).find("\nIcon=org.example.Varnelio\n"), std::string::npos);
    EXPECT_EQ(openers_.Chosen.size(), chosen);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace varnelio::test
