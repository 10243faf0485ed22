#include "tests/app/win32/WindowFixture.h"

#include "platform/win32/ShellLinks.h"

namespace varnelio::test {
namespace {

using SendTo = WindowFixture;

// The program's path goes to the shell link object in double quotes, which it takes off.
TEST_F(SendTo, EveryStartWritesTheShortcutToTheProgram) {
    const std::filesystem::path link = registry_.SendTo() / "Varnelio.lnk";
    StartWindow();
    ASSERT_TRUE(std::filesystem::exists(link));
    EXPECT_EQ(ShellLinkTarget(PathText(link)), app_->ExeName());

    // Moved and renamed, the program points the shortcut at its new path at the next start.
    const std::filesystem::path moved = dir_.Path() / "ailleurs" / "Varnelio 2.exe";
    std::filesystem::create_directories(moved.parent_path());
    app_->setExeName(PathText(moved));
    StartWindow();
    EXPECT_EQ(ShellLinkTarget(PathText(link)), PathText(moved));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(registry_.SendTo()),
                            std::filesystem::directory_iterator()),
              1)
        << "one shortcut, replaced";
}

TEST(ShellLink, DotLnkIsAddedUnlessThePathEndsWithItInAnyCase) {
    TempDir dir;
    const std::pair<std::string, std::string> paths[] = {
        {"Varnelio", "Varnelio.lnk"},
        {"Varnelio.LnK", "Varnelio.LnK"},
        {"notes.txt", "notes.txt.lnk"},
        {"v1.2", "v1.2.lnk"},
        {"a.lnk", "a.lnk"},
    };
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const auto& [given, written] : paths) {
        const std::string target = PathText(dir.Path() / "varnelio.exe");
        EXPECT_TRUE(CreateShellLink("\"" + target + "\"", PathText(dir.Path() / given))) << given;
        const std::filesystem::path file = dir.Path() / written;
        EXPECT_TRUE(std::filesystem::exists(file)) << given;
        EXPECT_EQ(ShellLinkTarget(PathText(file)), target) << given;
    }
    CoUninitialize();
}

} // namespace
} // namespace varnelio::test
