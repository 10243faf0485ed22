#include "WindowFixture.h"

#include "FileBytes.h"
#include "OpenWith.h"

#include <QStandardPaths>

namespace varnelio::test {
namespace {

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
    bool Listed(const std::string& type) const {
        return MimeCacheLists((home_.DataHome() / "applications").string(), type, "Varnelio.desktop");
    }
    std::filesystem::path UserIcon(const std::string& size, const std::string& extension) const {
        return home_.DataHome() / "icons" / "hicolor" / size / "apps" / ("org.example.Varnelio" + extension);
    }
};

TEST_F(SendTo, EveryStartWritesTheEntryForTheProgramThatRan) {
    std::filesystem::create_directories(SendToEntry().parent_path());
    WriteFileReplacing(SendToEntry().string(), std::vector<std::uint8_t>{'a', 'n', 'c', 'i', 'e', 'n'});
    app_->setExeName("/opt/mes \"outils\" $photo/varnelio");
    CreateWindow();

    const std::string expected = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Varnelio\n"
                                 "Exec=\"/opt/mes \\\\\"outils\\\\\" \\\\$photo/varnelio\" %f\n"
                                 "Icon=org.example.Varnelio\n"
                                 "Categories=Graphics;Photography;\n"
                                 "MimeType=image/jpeg;image/bmp;\n";
    EXPECT_EQ(TextOf(SendToEntry()), expected);
    EXPECT_EQ(TextOf(OpenWithEntry()), expected);

    app_->setExeName("/usr/local/bin/varnelio");
    CreateWindow();
    EXPECT_NE(TextOf(SendToEntry()).find("\nExec=\"/usr/local/bin/varnelio\" %f\n"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SendTo, AnEntryThatCannotBeWrittenDoesNotStopTheStart) {
    std::filesystem::remove_all(home_.DataHome());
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
    openers_.Defaults = {{"image/jpeg", "visionneuse.desktop"}};
    CreateWindow();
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
    EXPECT_EQ(openers_.Chosen.size(), 1u);
    EXPECT_TRUE(Listed("image/jpeg"));
}

TEST_F(SendTo, WithTheProgramInstalledMenusShowItOnceAndSendToStillHasIt) {
    app_->setExeName("/usr/bin/varnelio");
    CreateWindow();
    ASSERT_TRUE(std::filesystem::exists(OpenWithEntry())) << "a start before the program was installed";

    const std::filesystem::path installed =
        home_.SystemDataDir() / "applications" / "org.example.Varnelio.desktop";
    std::filesystem::create_directories(installed.parent_path());
    WriteFileReplacing(installed.string(), ReadWholeFile(OpenWithEntry().string()));
    const std::size_t chosen = openers_.Chosen.size();
    CreateWindow();
    EXPECT_FALSE(std::filesystem::exists(OpenWithEntry()));
    EXPECT_FALSE(Listed("image/jpeg"));
    EXPECT_NE(TextOf(SendToEntry()).find("\nExec=\"/usr/bin/varnelio\" %f\n"), std::string::npos);
    EXPECT_NE(TextOf(SendToEntry()).find("\nIcon=org.example.Varnelio\n"), std::string::npos);
    EXPECT_EQ(openers_.Chosen.size(), chosen);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace varnelio::test
