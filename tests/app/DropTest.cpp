/*
 * Drops files, folders and links on the window's preview and checks which are accepted and what
 * becomes of them. One JPEG or BMP whose content matches its name opens in the window; other
 * photos, several photos or folders are converted to a "_web.jpg" beside each source and summed up
 * in one message box. DropOnPreview tells whether the drag was taken, and the tests read files and
 * boxes as soon as it returns. Two tests replace the way photos are converted, through
 * ConvertDropsInWorkersOf or a TDropConverter in scope, and put it back before they end. The last
 * test checks the summary's wording without a window.
 */
#include "jobs/JobConversion.h"
#include "tests/app/WindowFixture.h"

#include "app/DropConversion.h"
#include "app/DropProgressDialog.h"
#include "app/DropWorker.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/SizeReport.h"
#include "platform/core/FileBytes.h"
#include "tests/app/TurnedPictures.h"
#include "tests/support/Corpus.h"
#include "tests/support/HeifFiles.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/PngFiles.h"
#include "tests/support/SyntheticImages.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

namespace varnelio::test {
namespace {

class Drop : public WindowFixture {
protected:
    // Gives the path where a drop saves a photo: "plage.JPG" becomes "plage_web.jpg". The photo's
    // name must have an extension, because the last dot is looked for in the whole path.
    static std::string WebVersion(const std::string& photo) {
        return photo.substr(0, photo.rfind('.')) + "_web.jpg";
    }
};

TEST_F(Drop, APhotoDroppedOnTheWindowOpensAsIfBrowsed) {
    for (const std::string name : {"2004/plage.JPG", "scans/carte.bmp"}) {
        const std::string photo = name.ends_with(".bmp") ? BmpPhoto(name, 80, 60) : Photo(name, 800, 600);
        TForm1& form = CreateWindow();
        // Boxes pile up over the two passes of the loop, so the new one is counted from here.
        const std::size_t boxes = Boxes().size();
        ASSERT_TRUE(DropOnPreview(form, {FileUrl(photo)})) << name;

        // PhotoFolder keeps its closing slash, hence the + 1.
        EXPECT_EQ(form.PhotoFolder, photo.substr(0, photo.rfind('/') + 1));
        EXPECT_EQ(form.PhotoFileName, photo);
        ASSERT_EQ(Boxes().size(), boxes + 1);
        // The size is taken from the loaded bitmap, so the same line serves the 800 x 600 JPEG and
        // the 80 x 60 BMP.
        EXPECT_EQ(Boxes().back().Text, SizeReportText(form.WorkBitmap().Width(), form.WorkBitmap().Height(),
                                                      600, photo, PreviewFile()));
        EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
        EXPECT_TRUE(dialogs_.Requests.empty());
    }
}

// Refused as it comes in: the giver shows the refusal cursor, and nothing fails after the drop.
TEST_F(Drop, ADragThatBringsNoPhotoIsRefusedWhileItHovers) {
    const std::string notes = FileWith("notes.txt", {'b', 'o', 'n', 'j', 'o', 'u', 'r'});
    const std::string pdf = FileWith("facture.pdf", {'%', 'P', 'D', 'F'});
    // A name without a dot has no extension to be judged by, and has to be refused like the
    // others.
    const std::string bare = FileWith("sans-extension", {'x'});
    TForm1& form = CreateWindow();
    EXPECT_FALSE(DropOnPreview(form, {FileUrl(notes)}));
    EXPECT_FALSE(DropOnPreview(form, {FileUrl(notes), FileUrl(pdf), FileUrl(bare)}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(form.PhotoFileName, "");
    EXPECT_EQ(form.PhotoFolder, HomeFolder()) << "a refused drag changes nothing";

    // Among other files, the photo is what the drag brings.
    const std::string photo = Photo("plage.JPEG", 64, 48);
    // The text file is passed over in silence, and since one photo remains the drop opens it
    // rather than converting it.
    EXPECT_TRUE(DropOnPreview(form, {FileUrl(notes), FileUrl(photo)}));
    EXPECT_EQ(form.PhotoFileName, photo);
    EXPECT_EQ(Boxes().size(), 1u) << "only the size report";
}

TEST_F(Drop, WhatIsNoLocalFileOrCanOnlyBeMovedIsNotTaken) {
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow();
    // The name ends in .jpg, so what gets this refused is that the address is not a local file.
    EXPECT_FALSE(DropOnPreview(form, {QUrl("https://varnelio.example.org/plage.jpg")}));
    // The same file is refused when the giver offers a move alone and taken below when it offers a
    // link, so the action decides here and not the file.
    EXPECT_FALSE(DropOnPreview(form, {FileUrl(photo)}, Qt::MoveAction));
    EXPECT_EQ(form.PhotoFileName, "");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(DropOnPreview(form, {FileUrl(photo)}, Qt::LinkAction));
    EXPECT_EQ(form.PhotoFileName, photo);
}

// Two or more photos, or folders, are each saved for the web beside themselves, as "Enregistrer..."
// saves them at the window's size and quality; one box then sums it up.
TEST_F(Drop, SeveralPhotosAndFoldersAreEachSavedAsEnregistrerSavesThem) {
    const std::string beach = Photo("plage.JPG", 320, 200);
    const std::string scan = BmpPhoto("scans/carte.bmp", 90, 140);
    const std::string deep = Photo("2019/été/montagne.jpeg", 150, 100);
    // A photo in a folder whose name starts with a dot is neither converted nor counted.
    const std::string hidden = Photo("2019/.cache/vignette.jpg", 40, 30);
    // This file is both inside the folder and given by itself, yet the summary counts one file
    // passed over: the one met in the folder. The hidden notes beside it are not counted either.
    const std::string notes = FileWith("2019/notes.txt", {'x'});
    FileWith("2019/.hidden-notes", {'x'});
    const std::string folder = beach.substr(0, beach.rfind('/')) + "/2019";
    TForm1& form = CreateWindow();
    form.TrackBar2->setValue(300);
    form.TrackBar1->setValue(60);
    // A photo given twice, or also inside a folder given, is one photo.
    ASSERT_TRUE(DropOnPreview(form, {FileUrl(beach), FileUrl(scan), FileUrl(folder), FileUrl(notes),
                                     FileUrl(deep), FileUrl(beach)}));

    ASSERT_EQ(Boxes().size(), 1u) << "no size report, one summary";
    const TMessageBox summary = Boxes().back();
    EXPECT_EQ(summary.Kind, mtInformation);
    EXPECT_EQ(form.PhotoFileName, "") << "the drop opens no photo";
    EXPECT_TRUE(dialogs_.Requests.empty());
    EXPECT_FALSE(std::filesystem::exists(WebVersion(hidden)));
    EXPECT_FALSE(std::filesystem::exists(folder + "/notes_web.jpg"));

    // Both totals take each photo once: the beach given twice and the mountain given also through
    // its folder add their sizes a single time, or the text compared below would differ.
    std::int64_t before = 0;
    std::int64_t after = 0;
    for (const std::string& photo : {beach, scan, deep}) {
        // Asserted before the sizes are read, so that a missing web version is reported by its
        // photo's name.
        ASSERT_TRUE(std::filesystem::exists(WebVersion(photo))) << photo;
        before += FileSizeOf(photo);
        after += FileSizeOf(WebVersion(photo));
        EXPECT_EQ(ReadWholeFile(WebVersion(photo)), SavedByTheWindow(photo, 300, 60)) << photo;
    }
    // Only what the folder holds counts as passed over: a file given as it stands is the drag's.
    EXPECT_EQ(summary.Text, "3 photos enregistrées pour le web.\r1 fichier passé : ce n'est pas une photo."
                            "\rAVANT : Poids total = " +
                                FormatByteSize(static_cast<double>(before), ".") +
                                "\rAPRES : Poids total = " + FormatByteSize(static_cast<double>(after), "."));
}

TEST_F(Drop, AnExistingWebVersionIsPassedOverAndAFailureStopsNoOtherPhoto) {
    const std::string kept = Photo("plage.jpg", 64, 48);
    const std::string fresh = Photo("montagne.jpg", 48, 64);
    // The name promises a JPEG but the content is plain text, so the file passes the check made on
    // hovering and fails when it is converted.
    const std::string broken = FileWith("cassee.jpg", {'p', 'a', 's', ' ', 'J', 'P', 'E', 'G'});
    const std::vector<std::uint8_t> former = {'a', 'n', 'c', 'i', 'e', 'n'};
    // Placed where the web version of plage.jpg would go, with content that no conversion could
    // produce, so that any overwriting shows.
    FileWith("plage_web.jpg", former);
    TForm1& form = CreateWindow();
    ASSERT_TRUE(DropOnPreview(form, {FileUrl(kept), FileUrl(fresh), FileUrl(broken)}));

    EXPECT_EQ(ReadWholeFile(WebVersion(kept)), former) << "never written over";
    EXPECT_EQ(ReadWholeFile(WebVersion(fresh)), ExpectedWebJpeg(fresh, 600, 25));
    EXPECT_FALSE(std::filesystem::exists(WebVersion(broken)));
    ASSERT_EQ(Boxes().size(), 1u);
    // The text is matched in pieces: the total weights and the end of the error message are left
    // unchecked.
    const std::string& text = Boxes().back().Text;
    EXPECT_TRUE(text.starts_with("1 photo enregistrée pour le web.\r1 photo passée : sa version web existe "
                                 "déjà.\rAVANT : Poids total = "))
        << text;
    EXPECT_NE(text.find("\r1 photo en échec :\r" + broken + " : ce fichier n'est pas une photo : "),
              std::string::npos)
        << text;
}

// The window's drops convert in sealed workers as the batch does (the batch's own worker serves
// them here: the test program has none): a photo whose worker aborts fails alone, saying so, and
// the others are saved as the window saves them.
TEST_F(Drop, APhotoThatAbortsItsWorkerFailsAloneInTheSummary) {
    const std::string first = Photo("a.jpg", 64, 48);
    // The photo that aborts is given between two others, so that the test covers one before it and
    // one after it.
    const std::string crashing = Photo("b.jpg", 64, 48);
    const std::string last = Photo("c.jpg", 48, 64);
    // This choice holds for the whole process, as does the environment variable set next, which
    // the workers inherit and which names b.jpg as the photo to abort on. Both must be in place
    // before the drop.
    ConvertDropsInWorkersOf(VARNELIO_BATCH_EXE);
    ::setenv("VARNELIO_WORKER_SELF_TEST", "abort:b.jpg", 1);
    TForm1& form = CreateWindow();
    // The result is kept and asserted later: ASSERT_TRUE returns from the test when it fails, and
    // would skip the lines that put the environment and the converter back, so later tests would
    // run with them changed.
    const bool dropped = DropOnPreview(form, {FileUrl(first), FileUrl(crashing), FileUrl(last)});
    ::unsetenv("VARNELIO_WORKER_SELF_TEST");
    ConvertDropsInWorkersOf("");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(ReadWholeFile(WebVersion(first)), ExpectedWebJpeg(first, 600, 25));
    EXPECT_EQ(ReadWholeFile(WebVersion(last)), ExpectedWebJpeg(last, 600, 25));
    EXPECT_FALSE(std::filesystem::exists(WebVersion(crashing)));
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string& text = Boxes().back().Text;
    EXPECT_TRUE(text.starts_with("2 photos enregistrées pour le web.\r")) << text;
    EXPECT_NE(
        text.find("\r1 photo en échec :\r" + crashing +
                  " : la bibliothèque qui lit ou écrit cette photo a interrompu la conversion (signal 6, "
                  "SIGABRT)"),
        std::string::npos)
        << text;
}

// "Annuler" stops the photos not yet begun; those under way end and are kept whole.
TEST_F(Drop, CancellingKeepsWhatIsDoneAndLeavesNoPartialFile) {
    // Every photo after the first waits for "Annuler" before it is converted.
    class WaitForCancel : public TDropConverter {
    public:
        BatchResult Convert(const BatchJob& job, const JobSettings& settings, int threads) override {
            // The increment is atomic, so exactly one photo sees 0 and is converted at once; it is
            // the one that makes the progress bar reach 1. The others wait here, already begun.
            if (started++ > 0) {
                cancelled.wait();
            }
            return ConvertJob(job, settings, threads);
        }
        std::atomic<int> started{0};
        // Shared, because several conversions may be waiting at the same time for the one
        // set_value below.
        std::shared_future<void> cancelled;
    };
    std::promise<void> cancel;
    WaitForCancel converter;
    converter.cancelled = cancel.get_future().share();
    // Puts the converter in use until the end of the test. It is declared after the converter so
    // that it is destroyed first.
    const TPresenterScope<TDropConverter> scope(converter);

    // More photos than can be under way at once. If 8 are converted together, there are 11: one is
    // done, up to 8 wait in Convert, and at least 2 are not begun when the button is pressed. That
    // is also why the summary below can be expected in the plural.
    const int count = static_cast<int>(std::thread::hardware_concurrency()) + 3;
    std::vector<std::string> photos;
    QList<QUrl> items;
    for (int i = 0; i < count; ++i) {
        photos.push_back(Photo("lot/photo" + std::to_string(i) + ".jpg", 64 + i, 48));
        items.push_back(FileUrl(photos.back()));
    }
    TForm1& form = CreateWindow();
    // Pressed once the dialog shows a photo done; the window's events run all along.
    QTimer presser;
    // An interval of 0 runs the check on every turn of the event loop. The button has to be
    // pressed from there, because DropOnPreview does not return until the drop is over.
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // Null as long as no modal window is up or when it is of another type, in which case the
        // next turn tries again.
        auto* dialog = qobject_cast<DropProgressDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->findChild<QProgressBar*>()->value() >= 1) {
            QPushButton* button = dialog->findChild<QPushButton*>();
            EXPECT_EQ(button->text(), "Annuler");
            button->click();
            // Released after the click and not before it: the waiting photos could otherwise
            // finish and let the remaining ones begin before the cancellation is known.
            cancel.set_value();
            // Stopped so that this does not run a second time: a promise takes one value, and
            // another set_value would throw.
            presser.stop();
        }
    });
    presser.start();
    ASSERT_TRUE(DropOnPreview(form, items));
    // The timer is stopped nowhere but in the branch that clicks, so if it is still active the
    // button was not pressed and the checks below would mean nothing.
    ASSERT_FALSE(presser.isActive()) << "the dialog never showed a photo done";

    int written = 0;
    for (const std::string& photo : photos) {
        if (std::filesystem::exists(WebVersion(photo))) {
            ++written;
            EXPECT_EQ(ReadWholeFile(WebVersion(photo)), ExpectedWebJpeg(photo, 600, 25)) << photo;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(photos[0].substr(0, photos[0].rfind('/')))) {
        // Sources and web versions both end in .jpg, so any other extension is a working file that
        // was not removed.
        EXPECT_TRUE(entry.path().extension() == ".jpg") << "left behind: " << entry.path();
    }
    // How many photos were under way depends on the machine, so the count is held between bounds:
    // at least the one that did not wait, and fewer than all.
    EXPECT_GE(written, 1);
    EXPECT_LT(written, count);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes().back().Text.starts_with("Enregistrement annulé : " + std::to_string(count - written) +
                                                " photos non traitées.\r" + std::to_string(written)))
        << Boxes().back().Text;
}

TEST_F(Drop, AFolderAloneIsTakenAndOneWithoutPhotosSaysSo) {
    const std::string other = FileWith("vide/notes.txt", {'x'});
    const std::string folder = other.substr(0, other.rfind('/'));
    TForm1& form = CreateWindow();
    // The folder is accepted although it holds no photo, whereas a text file dropped by itself is
    // refused while it hovers; the box tells the user instead.
    ASSERT_TRUE(DropOnPreview(form, {FileUrl(folder)}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back().Text, "Aucune photo JPEG, BMP, PNG, WebP, TIFF, HEIF, AVIF ou JPEG XL n'a été "
                                   "trouvée.\r1 fichier passé : ce n'est pas une photo.");
}

// Photos of the batch's other formats are saved as the batch saves them by default, upright and in
// sRGB: alone (a drop of one) or together.
TEST_F(Drop, HeicAndPngPhotosAreSavedUprightAloneOrTogether) {
    // The size and the corner of the red quarter are those of the saved picture once upright, not
    // those stored in the source. The PNG is stored as 80 x 60 with orientation 6, a quarter turn
    // clockwise, so it ends as 60 x 80 with its top left corner at the top right.
    struct Expected {
        std::string photo;
        int width;
        int height;
        Corner red;
    };
    std::vector<Expected> photos = {
        {FileWith("iphone/IMG_0001.HEIC", HeifPhoto(Quarters(80, 60), {}, {})), 80, 60, Corner::TopLeft},
        {FileWith("capture.png",
                  PngPhoto(Quarters(80, 60), MakeExifBlock({.orientation = 6}), AdobeRgbProfile())),
         60, 80, Corner::TopRight},
    };
    const auto saved = [&](const Expected& e) {
        const TBitmap web = DecodeJpeg(ReadWholeFile(WebVersion(e.photo)));
        EXPECT_EQ(web.Width(), e.width) << e.photo;
        EXPECT_EQ(web.Height(), e.height) << e.photo;
        EXPECT_EQ(QuarterAt(web, e.red), "rouge") << e.photo;
        // Removed because both photos are dropped again together below, and a web version that
        // already exists would have them passed over.
        std::filesystem::remove(WebVersion(e.photo));
    };
    TForm1& form = CreateWindow();
    // 80 is the longer side of both pictures once upright, so they are saved at their own size.
    form.TrackBar2->setValue(80);
    form.TrackBar1->setValue(90);
    for (const Expected& e : photos) {
        ASSERT_TRUE(DropOnPreview(form, {FileUrl(e.photo)})) << e.photo;
        EXPECT_EQ(form.PhotoFileName, "");
        EXPECT_TRUE(Boxes().back().Text.starts_with("1 photo enregistrée pour le web.\r"))
            << Boxes().back().Text;
        saved(e);
    }
    ASSERT_TRUE(DropOnPreview(form, {FileUrl(photos[0].photo), FileUrl(photos[1].photo)}));
    EXPECT_TRUE(Boxes().back().Text.starts_with("2 photos enregistrées pour le web.\r"))
        << Boxes().back().Text;
    for (const Expected& e : photos) {
        saved(e);
    }

    // An iPhone's portrait photo, stored turned with the transform that turns it back.
    if (const auto corpus = CorpusDir("heif")) {
        const std::string phone = home_.File("photos/iphone_portrait.heic");
        // Copied into the test's own home first, since the web version is written beside the photo
        // that is dropped.
        std::filesystem::copy_file(*corpus / "iphone_portrait_3024x4032.heic", phone);
        ASSERT_TRUE(DropOnPreview(form, {FileUrl(phone)}));
        const TBitmap web = DecodeJpeg(ReadWholeFile(WebVersion(phone)));
        // The longer side takes the slider's 80, and the width follows: 3024 x 80 / 4032 = 60.
        EXPECT_EQ(web.Width(), 60);
        EXPECT_EQ(web.Height(), 80);
    }
}

// A single JPEG or BMP opens as "Parcourir..." opens it only when its content is what its name
// says; any other photo is saved as a drop of one, read by what it is.
TEST_F(Drop, ASinglePhotoOpensWhenTheWindowReadsItAsNamed) {
    const std::vector<std::uint8_t> jpeg = ReadWholeFile(Photo("source.jpg", 64, 48));
    const std::vector<std::uint8_t> bmp = ReadWholeFile(BmpPhoto("source.bmp", 64, 48));
    const std::vector<std::uint8_t> png = PngPhoto(GradientBitmap(64, 48), {}, {});
    const struct {
        const char* name;
        // A reference to one of the three vectors above, which outlive the table. Two cases pair a
        // name with the bytes of another format: a PNG named .jpg, and a JPEG named .bmp, which is
        // converted although the window reads both of those formats.
        const std::vector<std::uint8_t>& bytes;
        bool opens;
    } cases[] = {
        {"plage.JPG", jpeg, true},    {"carte.bmp", bmp, true},  {"capture.png", png, false},
        {"deguisee.jpg", png, false}, {"scan.bmp", jpeg, false},
    };
    for (const auto& c : cases) {
        const std::string photo = FileWith(c.name, c.bytes);
        // A new window for each case, so that a name left by the previous photo cannot be taken
        // for this one's.
        TForm1& form = CreateWindow();
        ASSERT_TRUE(DropOnPreview(form, {FileUrl(photo)})) << c.name;
        EXPECT_EQ(form.PhotoFileName, c.opens ? photo : "") << c.name;
        const std::string& text = Boxes().back().Text;
        // A photo that opens ends with the size report, which starts with "AVANT : "; one that is
        // saved ends with the summary.
        EXPECT_TRUE(text.starts_with(c.opens ? "AVANT : " : "1 photo enregistrée pour le web.\r"))
            << c.name << ": " << text;
    }
}

TEST(DropSummary, CountsAgreeAndEveryFailureIsListed) {
    DropSummary summary;
    summary.converted = 2;
    summary.passedOver = 3;
    summary.otherFiles = 4;
    summary.failed = 12;
    // 1,572,864 bytes, which is 1.5 x 1048576 and is shown as "1,50 Mo". The 2560 bytes below are
    // 2.5 x 1024 and are shown as "2 Ko", without decimals.
    summary.bytesBefore = 3 * 1048576 / 2;
    summary.bytesAfter = 2560;
    for (int i = 0; i < 12; ++i) {
        summary.failures.push_back("p" + std::to_string(i) + ".jpg : Erreur JPEG #53");
    }
    std::string expected =
        "2 photos enregistrées pour le web.\r3 photos passées : leur version web existe "
        "déjà.\r4 fichiers passés : ce ne sont pas des photos.\rAVANT : Poids total = 1,50 "
        "Mo\rAPRES : Poids total = 2 Ko\r12 photos en échec :";
    for (int i = 0; i < 12; ++i) {
        expected += "\rp" + std::to_string(i) + ".jpg : Erreur JPEG #53";
    }
    EXPECT_EQ(DropSummaryText(summary, ","), expected);

    // The singular forms: 1 and also 0 take no plural in French. With nothing converted, the two
    // lines of weights are left out.
    DropSummary cancelled;
    cancelled.cancelled = true;
    cancelled.notDone = 1;
    EXPECT_EQ(DropSummaryText(cancelled, ","),
              "Enregistrement annulé : 1 photo non traitée.\r0 photo enregistrée pour le web.");
    // An empty summary that was not cancelled has a sentence of its own instead of counts of zero.
    EXPECT_EQ(DropSummaryText(DropSummary{}, ","),
              "Aucune photo JPEG, BMP, PNG, WebP, TIFF, HEIF, AVIF ou JPEG XL n'a été trouvée.");
}

} // namespace
} // namespace varnelio::test
