/*
 * Follows the photo folder from one start of the window to the next through the registry value
 * CheminImagesPerso. A test seeds that value or lets the program write it, starts the window on
 * the fixture's private registry, and compares PhotoFolder and the folder the open dialog is given
 * with what is stored. Closing the window is what writes the value, so Close comes before a stored
 * result is read.
 */
#include "tests/app/win32/WindowFixture.h"

#include "platform/core/windows/WideText.h"

namespace varnelio::test {
namespace {

const std::string Key = "Software\\QUINTRA\\Varnelio";
const std::string Options = Key + "\\Options";

class RememberedFolder : public WindowFixture {
protected:
    // Browses and cancels: the folder the open dialog started in.
    std::string BrowseStart(TForm1& form) {
        // The answer is queued before the press because a dialog without a scripted answer fails
        // the test.
        dialogs_.Answers.push_back(std::nullopt);
        Press(*form.Button2);
        return dialogs_.Requests.back().InitialDir;
    }
    static RegistryValue Stored() { return ReadRegistryValue(Options, "CheminImagesPerso"); }
};

TEST_F(RememberedFolder, TheFirstStartMakesTheKeyAndTheFirstCloseWritesCAsText) {
    TForm1& form = StartWindow();
    EXPECT_EQ(form.SettingsKey, Key);
    EXPECT_TRUE(RegistryKeyExists(Key)) << "made at start";
    EXPECT_FALSE(RegistryKeyExists(Options)) << "reading makes no section";
    EXPECT_EQ(form.PhotoFolder, "c:\\");
    EXPECT_EQ(BrowseStart(form), "c:\\");
    Close(form);
    const RegistryValue stored = Stored();
    EXPECT_EQ(stored.Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored.Text, L"c:\\");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RememberedFolder, TheFolderOfABrowsedPhotoIsTheNextStartsFolder) {
    const std::string photo = Photo("2004\\img01.jpg", 64, 48);
    TForm1& first = StartWindow();
    dialogs_.Answers.push_back(photo);
    Press(*first.Button2);
    EXPECT_EQ(first.PhotoFolder, PhotosFolder() + "2004\\");
    Close(first);

    TForm1& second = StartWindow();
    EXPECT_EQ(BrowseStart(second), PhotosFolder() + "2004\\");
}

TEST_F(RememberedFolder, StoredTextIsKeptAsItIsAndAnExpandableOneIsTakenLiterally) {
    struct Text {
        DWORD type;
        std::wstring text;
    };
    // In all three cases PhotoFolder holds the stored text unchanged while the dialog starts in
    // c:\, so the fallback serves the dialog alone and is not written back.
    for (const Text& stored : {Text{REG_SZ, L""}, Text{REG_SZ, L"Z:\\n'existe\\plus\\"},
                               Text{REG_EXPAND_SZ, L"%USERPROFILE%\\"}}) {
        WriteRegistryText(Options, "CheminImagesPerso", stored.type, stored.text);
        TForm1& form = StartWindow();
        EXPECT_EQ(Wide(form.PhotoFolder), stored.text);
        EXPECT_EQ(BrowseStart(form), "c:\\");
        Close(form);
        EXPECT_EQ(Stored().Text, stored.text);
        EXPECT_EQ(Stored().Type, static_cast<DWORD>(REG_SZ)) << "written back as text";
    }
    EXPECT_TRUE(Boxes().empty());
}

// The failed read leaves PhotoFolder empty, and closing then stores that empty text over the
// number 42. The value is REG_SZ from there on, which the empty case of the previous test shows to
// start without a message.
TEST_F(RememberedFolder, AValueOfAnotherTypeIsReportedAndTheRestOfTheStartIsSkipped) {
    const DWORD number = 42;
    WriteRegistryValue(Options, "CheminImagesPerso", REG_DWORD, &number, sizeof number);
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = StartWindow({photo});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtError);
    EXPECT_EQ(Boxes()[0].Caption, "Varnelio");
    EXPECT_EQ(Boxes()[0].Text, "Type de données incorrect pour 'CheminImagesPerso'");
    EXPECT_FALSE(app_->Terminated()) << "the window opens";
    EXPECT_EQ(form.PhotoFileName, "") << "the command-line photo is not opened";
    EXPECT_FALSE(std::filesystem::exists(registry_.SendTo() / "Varnelio.lnk")) << "nor the shortcut written";
    EXPECT_EQ(form.PhotoFolder, "");
    Close(form);
    EXPECT_EQ(Stored().Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Stored().Text, L"");
}

} // namespace
} // namespace varnelio::test
