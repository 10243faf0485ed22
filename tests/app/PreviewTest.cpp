/*
 * Checks the preview file: its bytes, its size on screen, the report box, the wait cursor and the
 * place where it is written. The tests open a window through the fixture, press Button1 or let the
 * start do the work, then read the recorded message boxes and compare the file with
 * ExpectedWebJpeg for the same photo. A photo handed to CreateWindow already yields one report
 * during the start, so the box of a later click is at index 1.
 */
#include "tests/app/WindowFixture.h"

#include "platform/core/FileBytes.h"
#include "platform/core/TPicture.h"
#include "platform/qt/Folders.h"
#include "platform/qt/Screen.h"

#include <QGuiApplication>
#include <QLocale>

#include <filesystem>
#include <mutex>
#include <vector>

namespace varnelio::test {
namespace {

using Preview = WindowFixture;

// The screen cursor at each JPEG load: a loader put in front of the program's own records it and
// hands over, so loading works as before.
std::vector<TCursor>& CursorsAtJpegLoads() {
    static std::vector<TCursor> seen;
    static std::once_flag once;
    // Registering twice would wrap the wrapper and record each load twice, so later calls only
    // return the list. The wrapper stays registered for the rest of the process.
    std::call_once(once, [] {
        // Copied before the registration, so that the wrapper calls the former loader and not
        // itself.
        const TGraphicLoader program = *TPicture::FindFileFormat("jpg");
        TPicture::RegisterFileFormat("jpg", [program](std::vector<std::uint8_t> bytes) {
            seen.push_back(Screen->Cursor());
            return program(std::move(bytes));
        });
    });
    return seen;
}

TEST_F(Preview, WithoutAPhotoItWarnsAndWritesNothing) {
    TForm1& form = CreateWindow();
    form.Button1Click(&form);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtWarning);
    EXPECT_EQ(Boxes()[0].Caption, "Avertissement");
    EXPECT_EQ(Boxes()[0].Text, "Vous n'avez chargé aucune image !");
    EXPECT_FALSE(std::filesystem::exists(PreviewFile()));
}

TEST_F(Preview, UsesTheSlidersOfTheMomentAndShowsTheNewFile) {
    const std::string photo = Photo("portrait.jpg", 300, 500);
    TForm1& form = CreateWindow({photo});
    // TrackBar2 sets the longer side: a 300 x 500 photo at 200 becomes 300 * 200 / 500 = 120 wide
    // and 200 high. Both sliders move after the start, so the click has to read them again.
    form.TrackBar2->setValue(200);
    form.TrackBar1->setValue(80);
    form.Button1Click(&form);

    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[1].Text.find("\rAPRES : Largeur = 120, Hauteur = 200, "), std::string::npos);
    EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 200, 80));
    EXPECT_EQ(form.Image4->size(), QSize(120, 200));
    EXPECT_EQ(form.Image4->Shown().size(), QSize(120, 200));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is gone when the report shows";
}

// Sizes from 1 Mo on show two decimals with the interface language's separator, whether or not
// the C library has that locale.
TEST_F(Preview, TheReportWritesDecimalsTheFrenchWay) {
    const std::string photo = Photo("grande.jpg", 80, 60);
    // 1536 * 1024 bytes is one and a half times 1024 * 1024, so with a small photo the first
    // decimal is 5.
    std::filesystem::resize_file(photo, std::filesystem::file_size(photo) + 1536 * 1024); // still decodes
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TForm1& form = CreateWindow({photo});
    // The default locale belongs to the whole process. The report has been built once CreateWindow
    // returns, so the former locale can come back here.
    QLocale::setDefault(before);
    (void)form;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes()[0].Text.find(" Mo ("), std::string::npos) << Boxes()[0].Text;
    EXPECT_NE(Boxes()[0].Text.find(",5"), std::string::npos) << Boxes()[0].Text;
}

TEST_F(Preview, TheWaitCursorIsOnWhileWorkingAndOffForTheReport) {
    const std::string photo = Photo("plage.jpg", 80, 60);
    TForm1& form = CreateWindow({photo});
    std::vector<TCursor>& loads = CursorsAtJpegLoads();
    // Another test in the same process may have left records; only the loads of the click below
    // count.
    loads.clear();
    // Starts as the wrong answer, so the last check fails if no box is ever shown.
    TCursor duringReport = crHourGlass;
    boxes_.OnShow = [&](const TMessageBox&) { duringReport = Screen->Cursor(); };
    form.Button1Click(&form);
    EXPECT_EQ(loads, std::vector<TCursor>{crHourGlass}) << "the preview file is loaded under the wait cursor";
    EXPECT_EQ(duringReport, crDefault);
}

TEST_F(Preview, GoesToTheUsersCacheWhenTheProgramsFolderCannotBeWritten) {
    EXPECT_EQ(PreviewFileName(), PreviewFile());
    // Set before CreateWindow so that the start itself has to fall back to the cache folder.
    app_->setExeName("/nonexistent-folder/varnelio");
    const std::string cached = (home_.CacheHome() / "Varnelio" / "temp.jpg").string();
    EXPECT_EQ(PreviewFileName(), cached);

    const std::string photo = Photo("plage.jpg", 80, 60);
    TForm1& form = CreateWindow({photo});
    EXPECT_FALSE(app_->Terminated());
    // 600 and 25 are the values the sliders have when the window opens.
    EXPECT_EQ(ReadWholeFile(cached), ExpectedWebJpeg(photo, 600, 25));
    EXPECT_EQ(form.PhotoFileName, photo);
}

TEST_F(Preview, AFailureFromTheButtonShowsTheErrorBoxAndTheProgramGoesOn) {
    const std::string photo = Photo("plage.jpg", 80, 60);
    TForm1& form = CreateWindow({photo});
    // Neither beside the program nor in the cache can the preview be written now.
    app_->setExeName("/nonexistent-folder/varnelio");
    std::filesystem::remove_all(home_.CacheHome());
    // A plain file takes the cache folder's name, so no folder can be made there.
    WriteFileReplacing(home_.CacheHome().string(), std::vector<std::uint8_t>{'x'});

    // Goes through the button's signal, as a user's click does, instead of calling Button1Click
    // directly.
    form.Button1->click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].Kind, mtError);
    EXPECT_EQ(Boxes()[1].Caption, "Varnelio");
    EXPECT_EQ(Boxes()[1].Text, "Impossible de créer le fichier " + PreviewFileName() + ".");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form.PhotoFileName, photo);
}

} // namespace
} // namespace varnelio::test
