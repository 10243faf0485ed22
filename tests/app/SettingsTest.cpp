/*
 * Checks how the photo folder passes from one run to the next: it is read from the settings file
 * when the window is created, changed by browsing, and written back at close. A test therefore
 * calls Store before CreateWindow, and looks at Stored after Close. Answers for the file dialogs
 * are queued before the button is pressed, and the recorded requests show where a dialog would
 * have opened. Several tests spoil the file or its folder to see that the window still opens and
 * closes.
 */
#include "tests/app/WindowFixture.h"

#include "platform/core/FileBytes.h"
#include "platform/qt/TRegIniFile.h"

#include <fstream>

#include <sys/stat.h>

namespace varnelio::test {
namespace {

class RememberedFolder : public WindowFixture {
protected:
    std::string Stored() const {
        // The default "<absent>" tells a missing value from one stored as empty text.
        return TRegIniFile("Software\\QUINTRA\\Varnelio")
            .ReadString("Options", "CheminImagesPerso", "<absent>");
    }
    void Store(const std::string& line) {
        std::filesystem::create_directories(SettingsFile().parent_path());
        // The stream truncates the file, so the given line is the only setting left. The temporary
        // is destroyed at the end of the statement, which puts the text on disk before the window
        // reads it.
        std::ofstream(SettingsFile()) << "[Options]\n" << line << "\n";
    }
    // Browses and cancels: the folder the open dialog started in.
    std::string BrowseStart(TForm1& form) {
        // An empty answer stands for a cancelled dialog, so browsing here leaves PhotoFolder as it
        // was.
        dialogs_.Answers.push_back(std::nullopt);
        form.Button2Click(&form);
        return dialogs_.Requests.back().InitialDir;
    }
};

TEST_F(RememberedFolder, TheFirstRunStartsAtHomeAndWritesItAtClose) {
    TForm1& form = CreateWindow();
    EXPECT_EQ(form.SettingsKey, "Software\\QUINTRA\\Varnelio");
    EXPECT_EQ(form.PhotoFolder, HomeFolder());
    // The default folder is held in memory only; the file appears at close.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_EQ(BrowseStart(form), HomeFolder());
    Close(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Stored(), HomeFolder());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RememberedFolder, TheFolderOfABrowsedPhotoIsTheNextStartsFolder) {
    const std::string photo = Photo("2004/img01.jpg", 64, 48);
    TForm1& first = CreateWindow();
    dialogs_.Answers.push_back(photo);
    first.Button2Click(&first);
    // The folder is kept with its final slash.
    EXPECT_EQ(first.PhotoFolder, (home_.Path() / "photos" / "2004").string() + "/");
    Close(first);

    TForm1& second = CreateWindow();
    EXPECT_EQ(BrowseStart(second), (home_.Path() / "photos" / "2004").string() + "/");
}

TEST_F(RememberedFolder, ABrowsedFileThatFailsToLoadIsRememberedAllTheSame) {
    const std::string notAPhoto = FileWith("textes/lettre.jpg", {'c', 'h', 'e', 'r'});
    TForm1& form = CreateWindow();
    dialogs_.Answers.push_back(notAPhoto);
    // The click goes through the button's signal, and the load failure ends up in an error box.
    form.Button2->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtError);
    // The folder has changed though PhotoFileName stays empty: remembering it does not depend on
    // the load.
    EXPECT_EQ(form.PhotoFolder, (home_.Path() / "photos" / "textes").string() + "/");
    EXPECT_EQ(form.PhotoFileName, "");
    Close(form);
    EXPECT_EQ(Stored(), form.PhotoFolder);
}

TEST_F(RememberedFolder, StoredTextIsKeptAsItIsEvenWhenNoSuchFolderExists) {
    // Empty text, a folder that is gone and an unexpanded variable: each is kept to the letter and
    // written back at close, while the dialog falls back to the home folder.
    for (const std::string stored : {"", "/n'existe/plus/", "$HOME/photos/"}) {
        Store("CheminImagesPerso=" + stored);
        TForm1& form = CreateWindow();
        EXPECT_EQ(form.PhotoFolder, stored);
        EXPECT_EQ(BrowseStart(form), HomeFolder()) << stored;
        EXPECT_EQ(form.PhotoFolder, stored);
        Close(form);
        EXPECT_EQ(Stored(), stored);
    }
}

TEST_F(RememberedFolder, AValueOfAnotherTypeIsReportedAndTheRestOfTheStartIsSkipped) {
    // "@ByteArray(...)" is the notation of Qt's settings files for a byte array, so the value read
    // is not a text.
    Store("CheminImagesPerso=@ByteArray(/photos/)");
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow({photo});

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtError);
    EXPECT_EQ(Boxes()[0].Caption, "Varnelio");
    EXPECT_EQ(Boxes()[0].Text, "Type de données incorrect pour 'CheminImagesPerso'");
    EXPECT_FALSE(app_->Terminated());
    EXPECT_EQ(form.Caption(), "Varnelio");
    // Reading failed before the folder was set, and the photo and the launcher come later in the
    // start, so they are skipped too.
    EXPECT_EQ(form.PhotoFolder, "");
    EXPECT_EQ(form.PhotoFileName, "") << "the command-line photo is not opened in that start";
    EXPECT_FALSE(std::filesystem::exists(home_.DataHome() / "applications" / "Varnelio.desktop"));
    EXPECT_EQ(BrowseStart(form), HomeFolder());
    Close(form);
    // Close writes the empty folder over the value that could not be read; "<absent>" would mean
    // that nothing was written.
    EXPECT_EQ(Stored(), "");
}

TEST_F(RememberedFolder, AFailureToWriteAtCloseIsReportedAndTheWindowStillCloses) {
    TForm1& form = CreateWindow();
    std::filesystem::remove_all(home_.ConfigHome());
    // Done after the start, so that reading the settings succeeds and only the write at close
    // fails.
    WriteFileReplacing(home_.ConfigHome().string(), std::vector<std::uint8_t>{'x'});
    Close(form);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtError);
    EXPECT_EQ(Boxes()[0].Text, "Erreur à définition des données pour 'CheminImagesPerso'");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RememberedFolder, NeitherACommandLinePhotoNorASaveChangesIt) {
    std::filesystem::create_directories(home_.Path() / "albums");
    const std::string albums = (home_.Path() / "albums").string() + "/";
    Store("CheminImagesPerso=" + albums);
    const std::string photo = Photo("ailleurs/plage.jpg", 64, 48);
    // The photo lies in photos/ailleurs and the save below goes to a third place, so either one
    // would show if it replaced the albums folder.
    TForm1& form = CreateWindow({photo});
    EXPECT_EQ(form.PhotoFolder, albums);
    dialogs_.Answers.push_back(home_.File("plage_web.jpg"));
    form.Button4Click(&form);
    EXPECT_EQ(form.PhotoFolder, albums);
    Close(form);
    EXPECT_EQ(Stored(), albums);
}

TEST_F(RememberedFolder, ASettingsFileThatIsAFifoGivesTheDefaultFolderAndTheWindowOpens) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    // Opening a pipe that has no writer would normally block; the start must take the default
    // folder instead of hanging.
    ASSERT_EQ(mkfifo(SettingsFile().c_str(), 0600), 0);
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow({photo});
    EXPECT_EQ(Boxes().size(), 1u) << "only the size report";
    EXPECT_EQ(form.PhotoFolder, HomeFolder());
    EXPECT_EQ(form.PhotoFileName, photo);
    Close(form);
    // The size report came first; the second box is the failed write at close.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].Text, "Erreur à définition des données pour 'CheminImagesPerso'");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RememberedFolder, AStartEndedByAnUnsupportedPhotoWritesNoSettings) {
    // The png extension is refused, which ends the program during the start. The window is never
    // closed by the user, so the write at close does not take place.
    TForm1& form = CreateWindow({"/photos/plage.png"});
    EXPECT_TRUE(app_->Terminated());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

} // namespace
} // namespace varnelio::test
