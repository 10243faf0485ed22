#include "WindowFixture.h"

#include "FileBytes.h"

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

} // namespace
} // namespace varnelio::test
