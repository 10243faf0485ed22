/*
 * Checks what the browse and save buttons do, from the dialog they ask for to the files and
 * message boxes that result. Each test queues its dialog answers, presses a button, then compares
 * the recorded requests and boxes with what is expected. A window started with a photo has already
 * shown one size report, so box counts in those tests begin at one. The preview file serves as the
 * reference for what a save writes.
 */
#include "tests/app/win32/WindowFixture.h"

#include "pipeline/SizeReport.h"
#include "platform/core/FileBytes.h"

namespace varnelio::test {
namespace {

using Actions = WindowFixture;

TEST_F(Actions, BrowseOpensAPhotoAndPreviewsIt) {
    const std::string photo = Photo("plage.JPG", 800, 600);
    TForm1& form = StartWindow();
    dialogs_.Answers.push_back(photo);
    Press(*form.Button2);

    ASSERT_EQ(dialogs_.Requests.size(), 1u);
    const TFileDialogRequest& asked = dialogs_.Requests[0];
    EXPECT_FALSE(asked.Save);
    EXPECT_EQ(asked.Title, "Choix d'une photo");
    EXPECT_EQ(asked.Filter,
              (std::vector<TFilterRow>{{"Tout (*.jpg;*.jpeg;*.bmp)", {"*.jpg", "*.jpeg", "*.bmp"}},
                                       {"Fichier image JPEG (*.jpg)", {"*.jpg"}},
                                       {"Fichier image JPEG (*.jpeg)", {"*.jpeg"}},
                                       {"Bitmaps (*.bmp)", {"*.bmp"}}}));
    EXPECT_EQ(asked.FilterIndex, 1);
    EXPECT_EQ(asked.Options, unsigned{ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing});
    EXPECT_EQ(asked.InitialDir, "c:\\") << "no folder remembered yet";

    EXPECT_EQ(form.PhotoFileName, photo);
    EXPECT_EQ(form.PhotoFolder, PhotosFolder());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtInformation);
    EXPECT_EQ(Boxes()[0].Text, SizeReportText(800, 600, 600, photo, PreviewFile()));
    // The long side goes from 800 to the slider's starting 600, and the height follows: 600 * 600
    // / 800 = 450.
    EXPECT_EQ(form.Image4->Width(), 600);
    EXPECT_EQ(form.Image4->Height(), 450);
    EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
}

TEST_F(Actions, TheOpenDialogKeepsTheLastChosenFileAndACancelChangesNothing) {
    const std::string first = Photo("plage.jpg", 64, 48);
    TForm1& form = StartWindow();
    // The two presses take these answers in order; nullopt stands for a cancelled dialog.
    dialogs_.Answers = {first, std::nullopt};
    Press(*form.Button2);
    // Read between the two presses, to be compared once the second dialog has been cancelled.
    const auto preview = ReadWholeFile(PreviewFile());

    Press(*form.Button2);
    ASSERT_EQ(dialogs_.Requests.size(), 2u);
    EXPECT_EQ(dialogs_.Requests[1].FileName, first);
    EXPECT_EQ(dialogs_.Requests[1].InitialDir, PhotosFolder());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(form.PhotoFileName, first);
    EXPECT_EQ(ReadWholeFile(PreviewFile()), preview);
}

TEST_F(Actions, SaveWithoutAPhotoWarnsAndShowsNoDialog) {
    TForm1& form = StartWindow();
    Press(*form.Button4);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtWarning);
    EXPECT_EQ(Boxes()[0].Text, "Vous n'avez chargé aucune image !");
    EXPECT_TRUE(dialogs_.Requests.empty());
}

TEST_F(Actions, SaveProposesThePhotosPathWithoutItsExtensionAndWebJpg) {
    TForm1& form = StartWindow({Photo("plage.jpg", 64, 48)});
    // What follows the last dot of the file name is dropped, so "a.b.jpeg" keeps "a.b". A dot in a
    // folder name, as in "vacances.2004", does not count as an extension, and a path with a drive
    // but no backslash keeps its drive.
    const std::pair<std::string, std::string> proposals[] = {
        {"C:\\Photos\\plage.JPG", "C:\\Photos\\plage_web.jpg"},
        {"D:\\vacances.2004\\plage", "D:\\vacances.2004\\plage_web.jpg"},
        {"C:\\Photos\\a.b.jpeg", "C:\\Photos\\a.b_web.jpg"},
        {"D:plage.jpg", "D:plage_web.jpg"},
    };
    for (const auto& [photo, proposed] : proposals) {
        // The name is set directly, as these paths need not exist: each dialog is cancelled before
        // anything is written.
        form.PhotoFileName = photo;
        dialogs_.Answers.push_back(std::nullopt);
        Press(*form.Button4);
        EXPECT_EQ(dialogs_.Requests.back().FileName, proposed);
    }
    const TFileDialogRequest& asked = dialogs_.Requests.back();
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.Title, "");
    EXPECT_EQ(asked.Filter, (std::vector<TFilterRow>{{"Image", {"*.jpg", "*.jpeg"}}}));
    EXPECT_EQ(asked.DefaultExt, "jpg");
    EXPECT_EQ(asked.Options, unsigned{ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing});
    // A cancelled save writes nothing and does not preview again.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(Actions, SaveReportsFirstThenWritesThePreviewsBytes) {
    const std::string photo = Photo("plage.jpg", 1024, 683);
    TForm1& form = StartWindow({photo});
    // Writing and then removing the file leaves its folder in place, so the save finds a folder to
    // write to but no earlier file.
    const std::string chosen = FileWith("choisi\\plage_web.jpg", {});
    std::filesystem::remove(PathOf(chosen));
    form.TrackBar2->setPosition(300);
    form.TrackBar1->setPosition(70);
    // Starts as true so that the test also fails if no box is shown during the save and the hook
    // below never runs.
    bool savedBeforeReport = true;
    // Runs while the report is being shown, the one moment at which the order of report and file
    // can be seen.
    boxes_.OnShow = [&](const TMessageBox&) { savedBeforeReport = std::filesystem::exists(PathOf(chosen)); };
    dialogs_.Answers.push_back(chosen);
    Press(*form.Button4);

    ASSERT_EQ(Boxes().size(), 2u) << "one report for the save, no message after it";
    EXPECT_EQ(Boxes()[1].Text, SizeReportText(1024, 683, 300, photo, PreviewFile()));
    EXPECT_FALSE(savedBeforeReport);
    EXPECT_EQ(ReadWholeFile(chosen), ReadWholeFile(PreviewFile()));
    EXPECT_EQ(ReadWholeFile(chosen), ExpectedWebJpeg(photo, 300, 70));
    EXPECT_EQ(form.Image4->Width(), 300);
    // 683 * 300 / 1024 is about 200.1, which gives 200.
    EXPECT_EQ(form.Image4->Height(), 200);
}

TEST_F(Actions, ASaveThatCannotCreateItsFileSaysSoInTheErrorBoxAfterThePreview) {
    TForm1& form = StartWindow({Photo("plage.jpg", 64, 48)});
    // The "manque" folder is not created, which is what makes the save fail.
    const std::string chosen = PhotosFolder() + "manque\\plage_web.jpg";
    dialogs_.Answers.push_back(chosen);
    Press(*form.Button4);
    // The three boxes are the report at the start, the report of the save's own preview, and the
    // error.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].Kind, mtError);
    EXPECT_EQ(Boxes()[2].Caption, "Varnelio");
    EXPECT_EQ(Boxes()[2].Text, "Impossible de créer le fichier " + chosen + ".");
    EXPECT_FALSE(std::filesystem::exists(PathOf(chosen)));
}

} // namespace
} // namespace varnelio::test
