#pragma once
// A main window made the way the program makes it, in a private home, with the program's path in
// the home's "bin" folder (so the preview file is bin/temp.jpg), every message box recorded and
// answered, file dialogs answered from a script (a dialog the test did not script fails it), the
// shell recorded, and the desktop's default programs a table.
//
//   TForm1& form = CreateWindow({Photo("plage.jpg", 1024, 683)});
//   EXPECT_EQ(Boxes().size(), 1u);

#include "app/Unit1.h"
#include "tests/platform/qt/FakeSeams.h"
#include "tests/platform/qt/TempHome.h"
#include "tests/platform/qt/TestApplication.h"

#include <gtest/gtest.h>

#include <QList>
#include <QUrl>

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio::test {

inline QUrl FileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

class WindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    // What a start left running beside the window ends with the test.
    void TearDown() override;

    // Runs the program's start-up with these command-line arguments.
    TForm1& CreateWindow(std::vector<std::string> params = {});
    const std::vector<TMessageBox>& Boxes() const { return boxes_.Shown; }

    // A JPEG photo of the size, written under the home's "photos" folder; its full path.
    std::string Photo(const std::string& name, int width, int height);
    // A 24-bit BMP photo, likewise.
    std::string BmpPhoto(const std::string& name, int width, int height);
    // A file holding these bytes under "photos".
    std::string FileWith(const std::string& name, const std::vector<std::uint8_t>& bytes);
    std::filesystem::path ProgramFolder() const { return home_.Path() / "bin"; }
    std::string PreviewFile() const { return (ProgramFolder() / "temp.jpg").string(); }
    // The user's home folder, where the open dialog starts when no folder is remembered.
    std::string HomeFolder() const { return (home_.Path() / "home").string() + "/"; }
    std::filesystem::path SettingsFile() const { return home_.ConfigHome() / "QUINTRA" / "Varnelio.conf"; }
    // Shows the window and closes it as its close box does.
    void Close(TForm1& form);
    // What an export of the photo writes at the size and quality.
    std::vector<std::uint8_t> ExpectedWebJpeg(const std::string& photo, int longSide, int quality);
    // What "Enregistrer..." saves for the photo at the size and quality, from a window of its own
    // (SavingForm), checked to equal the preview shown on the way.
    std::vector<std::uint8_t> SavedByTheWindow(const std::string& photo, int longSide, int quality);
    TForm1* SavingForm() const { return savingForm_; }
    // Drags the items over the preview side of the window and lets go there, as another program
    // would; whether the window took them. The dropped files are opened once the drop is over.
    bool DropOnPreview(TForm1& form, const QList<QUrl>& items,
                       Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction);

    TempHome home_;
    TestApplication app_{home_.Path() / "bin"};
    RecordingMessageBoxes boxes_;
    ScriptedFileDialogs dialogs_;
    RecordingShell shell_;
    RecordingDefaultOpeners openers_;

private:
    TForm1* savingForm_ = nullptr;
};

} // namespace varnelio::test
