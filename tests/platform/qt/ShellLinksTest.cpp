/*
 * Checks how links to the program are written as desktop entries: the folders they go to, the
 * exact text of an entry, the file name it gets and what happens when it cannot be written. The
 * text is compared in memory through DesktopEntryText, while the file tests call CreateShellLink
 * and look at the disk. A test that needs a home or a scratch folder makes a TempHome first.
 */
#include "platform/qt/ShellLinks.h"
#include "platform/core/FileBytes.h"
#include "tests/platform/qt/TempHome.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

std::string TextOf(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path.string());
    return {bytes.begin(), bytes.end()};
}

TEST(ShellLinks, TheSpecialFoldersAreThoseOfTheDesktop) {
    test::TempHome home;
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_SENDTO), (home.DataHome() / "Thunar" / "sendto").string());
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROGRAMS), (home.DataHome() / "applications").string());
    EXPECT_EQ(GetSpecialFolderPath(5), "");
}

TEST(ShellLinks, ExecQuotesTheProgramSoThatNoCharacterOfItsPathChangesWhatRuns) {
    // A quote, dollar, backquote or backslash is escaped once for the quoted argument, then each
    // backslash is doubled for the key's string value: the quote ends up behind two backslashes,
    // and one backslash becomes four. The percent sign is doubled because a single one starts a
    // field code such as %f.
    const std::string program = "/opt/mes programmes/var\"nelio $HOME `id` \\n 100%/varnelio";
    EXPECT_EQ(
        DesktopEntryText("Varnelio", program, "org.example.Varnelio", "varnelio"),
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Varnelio\n"
        "Exec=\"/opt/mes programmes/var\\\\\"nelio \\\\$HOME \\\\`id\\\\` \\\\\\\\n 100%%/varnelio\" %f\n"
        "Icon=org.example.Varnelio\n"
        "StartupNotify=true\n"
        "StartupWMClass=varnelio\n"
        "Categories=Graphics;Photography;\n"
        "MimeType=image/jpeg;image/bmp;\n");
    // Line breaks and tabs in the path are written as escapes, keeping the entry one line a key.
    EXPECT_NE(
        DesktopEntryText("Varnelio", "/a\nb\tc/varnelio", "").find("\nExec=\"/a\\nb\\tc/varnelio\" %f\n"),
        std::string::npos);
    EXPECT_EQ(DesktopEntryText("Varnelio", "/usr/bin/varnelio", "").find("Icon="), std::string::npos);
    EXPECT_EQ(DesktopEntryText("Varnelio", "/usr/bin/varnelio", "").find("StartupWMClass="),
              std::string::npos);
}

TEST(ShellLinks, TheEntryGetsItsExtensionUnlessItHasItInAnyCase) {
    test::TempHome home;
    const std::filesystem::path folder = home.Path() / "liens";
    const std::pair<std::string, std::string> cases[] = {
        {"Varnelio", "Varnelio.desktop"},   {"Varnelio.desktop", "Varnelio.desktop"},
        {"Autre.DeskTop", "Autre.DeskTop"}, {"notes.txt", "notes.txt.desktop"},
        {"version.2", "version.2.desktop"},
    };
    for (const auto& [given, written] : cases) {
        // Nothing has made the folder yet, so the first call has to create it.
        CreateShellLink("\"/usr/bin/varnelio\"", (folder / given).string());
        EXPECT_TRUE(std::filesystem::exists(folder / written)) << given;
    }
    EXPECT_NE(TextOf(folder / "notes.txt.desktop").find("Name=notes.txt\n"), std::string::npos);
    EXPECT_NE(TextOf(folder / "Varnelio.desktop").find("Exec=\"/usr/bin/varnelio\" %f\n"), std::string::npos);
}

TEST(ShellLinks, AnEntryThatCannotBeWrittenIsLeftOutSilently) {
    test::TempHome home;
    // A plain file stands where the link's folder should be. Unlike withdrawn permissions, this
    // stops root too.
    const std::filesystem::path blocker = home.Path() / "fichier";
    WriteFileReplacing(blocker.string(), std::vector<std::uint8_t>{'x'});
    EXPECT_NO_THROW(CreateShellLink("\"/usr/bin/varnelio\"", (blocker / "Varnelio").string()));
    EXPECT_FALSE(std::filesystem::exists(blocker / "Varnelio.desktop"));
}

} // namespace
} // namespace varnelio
