/*
 * Checks what the start makes of the command line: an empty window without an argument, a preview
 * and a size report for a photo, or a message and a failure status for a file it refuses.
 * CreateWindow runs the whole start with the given arguments, and the tests then look at the
 * boxes, the form, the application's state and the preview file. Because the report comes up
 * during that call, anything that watches it must be in place beforehand.
 */
#include "tests/app/WindowFixture.h"

#include "pipeline/SizeReport.h"
#include "platform/core/FileBytes.h"

#include <sys/stat.h>

namespace varnelio::test {
namespace {

const char* const Refused = "Ce type de fichier n'est pas pris en charge par Varnelio.";

using StartUp = WindowFixture;

TEST_F(StartUp, WithoutArgumentTheWindowOpensEmpty) {
    TForm1& form = CreateWindow();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(app_->Terminated());
    EXPECT_EQ(form.Caption(), "Varnelio");
    EXPECT_EQ(form.WorkBitmap().Width(), 0);
    EXPECT_EQ(form.Image4->Picture().Graphic(), nullptr);
    EXPECT_EQ(form.PhotoFileName, "");
    // These starting values are the 600 and 25 given to ExpectedWebJpeg wherever a test leaves the
    // sliders alone.
    EXPECT_EQ(form.TrackBar2->value(), 600);
    EXPECT_EQ(form.TrackBar1->value(), 25);
}

TEST_F(StartUp, APhotoIsPreviewedAndReportedBeforeTheWindowShows) {
    const std::string photo = Photo("plage.jpg", 1024, 683);
    // Starts as true so that the check below fails if no box is ever shown.
    bool windowShownDuringReport = true;
    boxes_.OnShow = [&](const TMessageBox&) {
        // The report comes up while the window is still being made, so the global pointer is
        // tested before use.
        windowShownDuringReport = Form1 != nullptr && Form1->isVisible();
    };
    TForm1& form = CreateWindow({photo});

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtInformation);
    EXPECT_EQ(Boxes()[0].Caption, "Information");
    // The fixture's photo is wider than high, so 600 applies to the width: 683 * 600 / 1024 is
    // about 400.2, hence a height of 400.
    EXPECT_EQ(Boxes()[0].Text, SizeReportText(1024, 683, 600, photo, PreviewFile()));
    EXPECT_NE(Boxes()[0].Text.find(", Hauteur = 683, Poids = "), std::string::npos);
    EXPECT_NE(Boxes()[0].Text.find(")\rAPRES : Largeur = 600, Hauteur = 400, "), std::string::npos);
    EXPECT_FALSE(windowShownDuringReport);
    EXPECT_FALSE(app_->Terminated());
    EXPECT_EQ(form.PhotoFileName, photo);
    EXPECT_EQ(form.Image4->size(), QSize(600, 400));
    EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
}

TEST_F(StartUp, PhotoExtensionsAreAcceptedInAnyCase) {
    for (const std::string name : {"a.JPG", "b.jpeg", "c.JpEg", "d.Jpg"}) {
        // Each name gets a file and a window of its own, so the preview of one does not stand for
        // the next.
        const std::string photo = Photo(name, 40, 30);
        TForm1& form = CreateWindow({photo});
        EXPECT_FALSE(app_->Terminated()) << name;
        EXPECT_EQ(form.PhotoFileName, photo);
    }
    const std::string bmp = BmpPhoto("scan.BMP", 30, 40);
    TForm1& form = CreateWindow({bmp});
    EXPECT_FALSE(app_->Terminated());
    EXPECT_EQ(form.WorkBitmap().Height(), 40);
    // A bitmap's preview is a JPEG as well, compared in the same way as that of a JPEG photo.
    EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(bmp, 600, 25));
}

class RefusedPhoto : public WindowFixture, public ::testing::WithParamInterface<std::string> {};

// Each refused start-up says so once, ends the program with a failure status, never shows the
// window and writes nothing.
TEST_P(RefusedPhoto, EndsTheProgramWithTheUnsupportedFileMessage) {
    // Short names such as "png" stand for files that have to be created first; the other values
    // are passed on as paths.
    std::string argument = GetParam();
    if (argument == "not-a-jpeg") {
        // The extension is accepted, so the refusal has to come from the content.
        argument = FileWith("texte.jpg", {'b', 'o', 'n', 'j', 'o', 'u', 'r'});
    } else if (argument == "empty-jpeg") {
        argument = FileWith("vide.jpg", {});
    } else if (argument == "jpeg-named-bmp") {
        argument = Photo("photo.bmp", 40, 30);
    } else if (argument == "png") {
        argument = Photo("photo.png", 40, 30);
    } else if (argument.starts_with("pipe.")) {
        // A pipe with no writer: opening it for reading must not wait for one.
        argument = FileWith(argument, {});
        // FileWith serves to get the path and its folder; the file itself must go, because mkfifo
        // fails on a name that exists.
        std::filesystem::remove(argument);
        mkfifo(argument.c_str(), 0600);
    }
    TForm1& form = CreateWindow({argument});

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtInformation);
    EXPECT_EQ(Boxes()[0].Text, Refused);
    EXPECT_TRUE(app_->Terminated());
    EXPECT_NE(app_->ExitStatus(), 0);
    // Run returns the failure status at once, since the program is already terminated.
    EXPECT_EQ(app_->Run(), app_->ExitStatus());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(std::filesystem::exists(PreviewFile()));
}

// The paths cover a near miss (.jpe), no extension, an empty one after the final dot, a dot that
// belongs to the folder and not to the file name, and a good extension on a file that does not
// exist.
INSTANTIATE_TEST_SUITE_P(Arguments, RefusedPhoto,
                         ::testing::Values("png", "/photos/plage.jpe", "/photos/plage", "/photos/plage.",
                                           "/vacances.2004/plage", "/photos/missing.jpg", "not-a-jpeg",
                                           "empty-jpeg", "jpeg-named-bmp", "pipe.jpg", "pipe.bmp"));

TEST_F(StartUp, ARelativePhotoPathBecomesAbsoluteSoTheSaveKeepsThePhotosFolder) {
    const std::string photo = Photo("vacances/plage.jpg", 64, 48);
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is changed for the start only. The
    // save further down then runs from another folder and works only with an absolute path.
    std::filesystem::current_path(home_.Path() / "photos");
    TForm1& form = CreateWindow({"./vacances/plage.jpg"});
    std::filesystem::current_path(before);

    EXPECT_EQ(form.PhotoFileName, photo);
    // The save is cancelled; what matters is the name that the dialog proposes.
    dialogs_.Answers.push_back(std::nullopt);
    form.Button4Click(&form);
    ASSERT_EQ(dialogs_.Requests.size(), 1u);
    EXPECT_EQ(dialogs_.Requests[0].FileName,
              (home_.Path() / "photos" / "vacances" / "plage_web.jpg").string());
}

TEST_F(StartUp, OnlyTheFirstArgumentIsUsed) {
    const std::string photo = Photo("plage.jpg", 64, 48);
    // The second argument would end the program if it were looked at, and the third is a valid
    // photo that would add a report or replace the first.
    TForm1& form = CreateWindow({photo, "/photos/autre.png", Photo("autre.jpg", 10, 10)});
    EXPECT_FALSE(app_->Terminated());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(form.PhotoFileName, photo);
}

} // namespace
} // namespace varnelio::test
