/*
 * Starts the window with a path on its command line and checks the preview file, the message box
 * and whether the program goes on. An accepted photo gives a size report and a preview equal, byte
 * for byte, to an export at long side 600 and quality 25; a refused one gives one message and exit
 * status 1. Boxes and files can be read as soon as StartWindow returns, since start-up runs inside
 * it.
 */
#include "tests/app/win32/WindowFixture.h"

#include "pipeline/SizeReport.h"
#include "platform/core/FileBytes.h"
#include "platform/win32/Locale.h"

namespace varnelio::test {
namespace {

const char* const Refused = "Ce type de fichier n'est pas pris en charge par Varnelio.";

using StartUp = WindowFixture;

TEST_F(StartUp, APhotoIsPreviewedAndReportedBeforeTheWindowShows) {
    const std::string photo = Photo("plage.jpg", 1024, 683);
    bool windowShownDuringReport = true;
    TForm1* shown = nullptr;
    // The callback samples the window while the box is up, so it must be set before StartWindow.
    // The flag starts as true so that a callback that never runs fails the test.
    boxes_.OnShow = [&](const TMessageBox&) {
        shown = ShownWindowOf<TForm1>();
        windowShownDuringReport = shown != nullptr;
    };
    TForm1& form = StartWindow({photo});

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Caption, "Information");
    EXPECT_EQ(Boxes()[0].Text, SizeReportText(1024, 683, 600, photo, PreviewFile()));
    // Literal text, so that an error in SizeReportText cannot hide on both sides of the comparison
    // above: 683 * 600 / 1024 = 400.2, reported as 400.
    EXPECT_NE(Boxes()[0].Text.find(")\rAPRES : Largeur = 600, Hauteur = 400, "), std::string::npos);
    EXPECT_FALSE(windowShownDuringReport);
    EXPECT_FALSE(app_->Terminated());
    EXPECT_EQ(form.PhotoFileName, photo);
    EXPECT_EQ(form.Image4->Width(), 600);
    EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
}

class RefusedPhoto : public WindowFixture, public ::testing::WithParamInterface<std::string> {};

// Each refused start-up says so once, ends the program with a failure status, never shows the
// window and writes nothing.
TEST_P(RefusedPhoto, EndsTheProgramWithTheUnsupportedFileMessage) {
    // Parameters are fixed before a test's folder exists, so two of them are only markers,
    // replaced here by the paths of files made now.
    std::string argument = GetParam();
    if (argument == "not-a-jpeg") {
        argument = FileWith("texte.jpg", {'b', 'o', 'n', 'j', 'o', 'u', 'r'});
    } else if (argument == "png") {
        // Photo writes JPEG data whatever the name, so this file is refused for its extension
        // alone.
        argument = Photo("photo.png", 40, 30);
    }
    TForm1& form = StartWindow({argument});

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtInformation);
    EXPECT_EQ(Boxes()[0].Text, Refused);
    EXPECT_TRUE(app_->Terminated());
    EXPECT_EQ(app_->ExitStatus(), 1);
    EXPECT_EQ(app_->Run(), 1);
    // Checked after Run, so that a window shown by Run is caught too.
    EXPECT_FALSE(form.Showing());
    EXPECT_FALSE(std::filesystem::exists(PathOf(PreviewFile())));
}

// In C:\vacances.2004\plage the only dot belongs to the folder, so the file has no extension;
// absente.jpg has a good one but no file.
INSTANTIATE_TEST_SUITE_P(Arguments, RefusedPhoto,
                         ::testing::Values("png", "C:\\photos\\plage.jpe", "C:\\photos\\plage",
                                           "C:\\photos\\plage.", "C:\\vacances.2004\\plage",
                                           "C:\\photos\\absente.jpg", "not-a-jpeg"));

// The names come as UTF-16 from the system and stay UTF-8 inside: the report weighs the photo.
TEST_F(StartUp, APhotoWithAnAccentedNameInAnAccentedFolderOpensAndIsWeighed) {
    const std::string photo = Photo("Zoë\\été — 2026.JPEG", 300, 200);
    TForm1& form = StartWindow({photo});
    EXPECT_FALSE(app_->Terminated());
    EXPECT_EQ(form.PhotoFileName, photo);
    EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
    ASSERT_EQ(Boxes().size(), 1u);
    // Weighed here and passed as a number, so that a failure to find the accented name inside the
    // report cannot pass unseen.
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(PathOf(photo)));
    EXPECT_EQ(Boxes()[0].Text, SizeReportText(300, 200, 600, bytes,
                                              static_cast<std::int64_t>(ReadWholeFile(PreviewFile()).size()),
                                              DecimalSeparator()));
}

// A program whose folder cannot be written previews into the user's local application data.
TEST_F(StartUp, ThePreviewGoesToTheLocalApplicationDataWhenTheProgramsFolderCannotBeWritten) {
    // The folder "absent" is never created, so nothing can be written beside the program.
    // PreviewFile() would still name bin\temp.jpg, hence the path spelled out below.
    app_->setExeName(PathText(dir_.Path() / "absent" / "varnelio.exe"));
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = StartWindow({photo});
    const std::string preview = PathText(registry_.LocalAppData() / "Varnelio" / "temp.jpg");
    EXPECT_EQ(PreviewFileName(), preview);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Text, SizeReportText(64, 48, 600, photo, preview));
    EXPECT_EQ(ReadWholeFile(preview), ExpectedWebJpeg(photo, 600, 25));
    EXPECT_EQ(form.PhotoFileName, photo);
}

} // namespace
} // namespace varnelio::test
