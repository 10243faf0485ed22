/*
 * Drives the window's buttons for opening, previewing, saving and quitting, and checks what each
 * leaves behind. A test creates the window, queues in dialogs_ the answers the file dialogs will
 * give, presses a button or calls its handler, then reads the dialog requests, the message boxes
 * and the files written. Answers have to be queued before the press, because the handler takes
 * them while it runs. A window created with a photo has already shown one size report, so box
 * counts in those tests start from one.
 */
#include "tests/app/WindowFixture.h"

#include "pipeline/SizeReport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"
#include "platform/core/TGraphic.h"
#include "platform/core/TPicture.h"

#include <cstdio>
#include <jpeglib.h>
#include <mutex>
#include <vector>

namespace varnelio::test {
namespace {

// A picture whose header reads but whose pixels cannot be decoded.
class UndecodablePicture : public TGraphic {
public:
    int Width() const override { return 640; }
    int Height() const override { return 480; }
    // The 0 comes back in the text of the message box, "Erreur JPEG #0.", which is how the test
    // below recognises this failure.
    void Draw(TBitmap&) override { throw EJPEG(0); }
};

// Files named "*.undecodable" load as an UndecodablePicture.
void RegisterUndecodableFormat() {
    // The format is registered on TPicture itself rather than on a window, so it outlives a test;
    // the flag keeps a second call from registering it again.
    static std::once_flag once;
    std::call_once(once, [] {
        TPicture::RegisterFileFormat("undecodable",
                                     [](std::vector<std::uint8_t>) -> std::unique_ptr<TGraphic> {
                                         // The bytes are ignored, so any content will do for such
                                         // a file: the three bytes 1, 2, 3 used below mean
                                         // nothing.
                                         return std::make_unique<UndecodablePicture>();
                                     });
    });
}

using Actions = WindowFixture;

TEST_F(Actions, BrowseOpensAPhotoAndPreviewsIt) {
    const std::string photo = Photo("plage.JPG", 800, 600);
    TForm1& form = CreateWindow();
    dialogs_.Answers.push_back(photo);
    form.Button2->click();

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
    EXPECT_EQ(asked.Options, TOpenDialog::TOpenOptions(TOpenDialog::ofHideReadOnly) |
                                 TOpenDialog::ofPathMustExist | TOpenDialog::ofFileMustExist |
                                 TOpenDialog::ofEnableSizing);
    EXPECT_EQ(asked.InitialDir, HomeFolder());

    EXPECT_EQ(form.PhotoFileName, photo);
    ASSERT_EQ(Boxes().size(), 1u);
    // 600 and 25 here and below are the starting positions of TrackBar2 and TrackBar1, which this
    // test leaves alone.
    EXPECT_EQ(Boxes()[0].Text, SizeReportText(800, 600, 600, photo, PreviewFile()));
    // The width comes from the slider and the height follows the photo's proportions: 600 x 600 /
    // 800 = 450.
    EXPECT_EQ(form.Image4->size(), QSize(600, 450));
    EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
}

TEST_F(Actions, TheOpenDialogKeepsTheLastChosenFileAndACancelChangesNothing) {
    const std::string first = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow();
    // The answers are taken in order: the first call gets the photo, the second gets nullopt,
    // which stands for a cancelled dialog.
    dialogs_.Answers = {first, std::nullopt};
    form.Button2Click(&form);
    // Read before the second dialog, so that the last check can tell a preview left alone from one
    // written again with other bytes.
    const auto preview = ReadWholeFile(PreviewFile());
    const std::string folder = form.PhotoFolder;

    form.Button2Click(&form);
    EXPECT_EQ(dialogs_.Requests[1].FileName, first);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(form.PhotoFileName, first);
    EXPECT_EQ(form.PhotoFolder, folder);
    // A small photo is enlarged to the slider's width: 64 x 48 becomes 600 x 450.
    EXPECT_EQ(form.Image4->size(), QSize(600, 450));
    EXPECT_EQ(ReadWholeFile(PreviewFile()), preview);
}

// A valid JPEG of one colour, `side` x `side`, written a row at a time (its picture is never held).
void WriteUniformJpeg(const std::string& path, int side) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // an error through it.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(side);
    cinfo.image_height = static_cast<JDIMENSION>(side);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that is set first; they also set a quality,
    // so jpeg_set_quality has to come after them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 50, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The same row serves for the whole picture: at a side of 14000 it takes 42,000 bytes, where
    // the full picture would take 588 million.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(side) * 3, 120);
    JSAMPROW rows[1] = {row.data()};
    // jpeg_write_scanlines advances next_scanline; jpeg_finish_compress needs all the rows to have
    // been written.
    while (cinfo.next_scanline < cinfo.image_height) {
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_finish_compress still writes to the file and libjpeg does not close it, so closing
    // comes last.
    std::fclose(file);
}

// A valid photo too large for the memory a conversion may take is said to be so, not to be of a
// type the window does not read.
TEST_F(Actions, APhotoTooLargeForMemorySaysSo) {
    TForm1& form = CreateWindow();
    // The empty file is made for its path; WriteUniformJpeg then writes over it.
    const std::string huge = FileWith("immense.jpg", {});
    WriteUniformJpeg(huge, 14000);
    dialogs_.Answers.push_back(huge);
    form.Button2->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes()[0].Text.starts_with("Photo trop grande pour la mémoire : ")) << Boxes()[0].Text;
    EXPECT_EQ(form.WorkBitmap().Width(), 0);
}

TEST_F(Actions, APhotoThatCannotBeDecodedLeavesNoPhotoRatherThanHalfOne) {
    RegisterUndecodableFormat();
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow({photo});
    dialogs_.Answers.push_back(FileWith("casse.undecodable", {1, 2, 3}));
    form.Button2->click();
    // The first box is the size report of the photo the window was created with, the second is the
    // decoding error.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].Text, "Erreur JPEG #0.");
    EXPECT_EQ(form.WorkBitmap().Width(), 0);
    EXPECT_EQ(form.PhotoFileName, photo);

    // The preview is refused although PhotoFileName still names the first photo, so a name that is
    // set does not mean that a photo is loaded.
    form.Button1->click();
    EXPECT_EQ(Boxes().back().Text, "Vous n'avez chargé aucune image !");
}

TEST_F(Actions, SaveWithoutAPhotoWarnsAndShowsNoDialog) {
    TForm1& form = CreateWindow();
    form.Button4->click();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtWarning);
    EXPECT_EQ(Boxes()[0].Text, "Vous n'avez chargé aucune image !");
    EXPECT_TRUE(dialogs_.Requests.empty());
}

TEST_F(Actions, SaveProposesThePhotosPathWithoutItsExtensionAndWebJpg) {
    TForm1& form = CreateWindow({Photo("plage.jpg", 64, 48)});
    // What follows the last dot is dropped, whatever its case, but a dot in a folder's name is not
    // an extension: "/vacances.2004/plage" stays whole before "_web.jpg" is added.
    const std::pair<std::string, std::string> proposals[] = {
        {"/photos/plage.JPG", "/photos/plage_web.jpg"},
        {"/vacances.2004/plage", "/vacances.2004/plage_web.jpg"},
        {"/photos/a.b.jpeg", "/photos/a.b_web.jpg"},
        {"photos/plage.jpg", "photos/plage_web.jpg"},
    };
    for (const auto& [photo, proposed] : proposals) {
        // Setting the name alone is enough, since the proposal is worked out from its text; none
        // of these paths has to exist.
        form.PhotoFileName = photo;
        dialogs_.Answers.push_back(std::nullopt);
        form.Button4Click(&form);
        EXPECT_EQ(dialogs_.Requests.back().FileName, proposed);
    }
    const TFileDialogRequest& asked = dialogs_.Requests.back();
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.Title, "");
    EXPECT_EQ(asked.Filter, (std::vector<TFilterRow>{{"Image", {"*.jpg", "*.jpeg"}}}));
    EXPECT_EQ(asked.DefaultExt, "jpg");
    EXPECT_EQ(asked.Options, TOpenDialog::TOpenOptions(TOpenDialog::ofOverwritePrompt) |
                                 TOpenDialog::ofHideReadOnly | TOpenDialog::ofPathMustExist |
                                 TOpenDialog::ofEnableSizing);
    // A cancelled save writes nothing and does not preview again.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(Actions, SaveReportsFirstThenWritesThePreviewsBytes) {
    const std::string photo = Photo("plage.jpg", 1024, 683);
    TForm1& form = CreateWindow({photo});
    const std::string chosen = home_.File("plage_web.jpg");
    form.TrackBar2->setValue(300);
    form.TrackBar1->setValue(70);
    // Starts as true so that the check below also fails if the hook is not run at all.
    bool savedBeforeReport = true;
    boxes_.OnShow = [&](const TMessageBox&) { savedBeforeReport = std::filesystem::exists(chosen); };
    dialogs_.Answers.push_back(chosen);
    form.Button4->click();

    ASSERT_EQ(Boxes().size(), 2u) << "one report for the save, no message after it";
    EXPECT_EQ(Boxes()[1].Text, SizeReportText(1024, 683, 300, photo, PreviewFile()));
    EXPECT_FALSE(savedBeforeReport);
    EXPECT_EQ(ReadWholeFile(chosen), ReadWholeFile(PreviewFile()));
    EXPECT_EQ(ReadWholeFile(chosen), ExpectedWebJpeg(photo, 300, 70));
    // 683 x 300 / 1024 = 200.1, stored as 200.
    EXPECT_EQ(form.Image4->size(), QSize(300, 200));
}

TEST_F(Actions, ASaveThatCannotCreateItsFileSaysSoAfterThePreview) {
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow({photo});
    // The folder "manque" is not created, which is what makes creating the file fail.
    const std::string chosen = home_.File("manque/plage_web.jpg");
    dialogs_.Answers.push_back(chosen);
    form.Button4->click();
    // The report on opening, the report of the save, then the error.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].Kind, mtError);
    EXPECT_EQ(Boxes()[2].Text, "Impossible de créer le fichier " + chosen + ".");
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST_F(Actions, QuitClosesTheWindowAsItsCloseBoxDoes) {
    TForm1& form = CreateWindow();
    // Shown first, because a window not yet shown would pass the isVisible check without having
    // been closed.
    form.show();
    form.Button3->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(std::filesystem::exists(SettingsFile())) << "closing writes the remembered folder";
}

} // namespace
} // namespace varnelio::test
