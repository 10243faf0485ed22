#include "tests/app/WindowFixture.h"

#include "platform/core/FileBytes.h"

namespace varnelio::test {
namespace {

using InstalledProgram = WindowFixture;

// Installed under a prefix, the program's folder is the system's: run by a user who may write
// there (root), a preview beside it would stay behind when the program is removed.
TEST_F(InstalledProgram, PreviewsGoToTheUsersCacheEvenWhenItsFolderCanBeWritten) {
    const std::filesystem::path desktopFile =
        home_.Path() / "share" / "applications" / "org.example.Varnelio.desktop";
    std::filesystem::create_directories(desktopFile.parent_path());
    WriteFileReplacing(desktopFile.string(), std::vector<std::uint8_t>{'[', ']'});
    const std::string cached = (home_.CacheHome() / "Varnelio" / "temp.jpg").string();
    EXPECT_EQ(PreviewFileName(), cached);

    const std::string photo = Photo("plage.jpg", 80, 60);
    CreateWindow({photo});
    EXPECT_EQ(ReadWholeFile(cached), ExpectedWebJpeg(photo, 600, 25));
    EXPECT_FALSE(std::filesystem::exists(PreviewFile()));

    std::filesystem::remove(desktopFile);
    EXPECT_EQ(PreviewFileName(), PreviewFile()) << "a build folder keeps its preview beside the program";
}

} // namespace
} // namespace varnelio::test
