#include "WindowFixture.h"

#include "DropConversion.h"
#include "DropProgressDialog.h"
#include "FileBytes.h"
#include "SizeReport.h"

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
#include <future>
#include <thread>

namespace varnelio::test {
namespace {

QUrl FileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

class Drop : public WindowFixture {
protected:
    // What "Enregistrer..." saves for the photo at the size and quality, from a window of its own.
    std::vector<std::uint8_t> SavedByTheWindow(const std::string& photo, int longSide, int quality) {
        TForm1& form = CreateWindow({photo});
        form.TrackBar2->setValue(longSide);
        form.TrackBar1->setValue(quality);
        const std::string saved = home_.File("enregistre.jpg");
        dialogs_.Answers.push_back(saved);
        form.Button4->click();
        return ReadWholeFile(saved);
    }

    static std::string WebVersion(const std::string& photo) {
        return photo.substr(0, photo.rfind('.')) + "_web.jpg";
    }

    // Drags the items over the preview side of the window and lets go there, as another program
    // would; whether the window took them. The dropped files are opened once the drop is over.
    bool DropOnPreview(TForm1& form, const QList<QUrl>& items,
                       Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction) {
        QMimeData data;
        data.setUrls(items);
        QWidget* target = form.ScrollBox2->viewport();
        const QPointF at(20, 20);
        QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        EXPECT_NE(enter.dropAction(), Qt::MoveAction) << "the giver must never delete the photo";
        QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_NE(drop.dropAction(), Qt::MoveAction);
        QApplication::processEvents();
        return true;
    }
};

TEST_F(Drop, APhotoDroppedOnTheWindowOpensAsIfBrowsed) {
    for (const std::string name : {"2004/plage.JPG", "scans/carte.bmp"}) {
        const std::string photo = name.ends_with(".bmp") ? BmpPhoto(name, 80, 60) : Photo(name, 800, 600);
        TForm1& form = CreateWindow();
        const std::size_t boxes = Boxes().size();
        ASSERT_TRUE(DropOnPreview(form, {FileUrl(photo)})) << name;

        EXPECT_EQ(form.PhotoFolder, photo.substr(0, photo.rfind('/') + 1));
        EXPECT_EQ(form.PhotoFileName, photo);
        ASSERT_EQ(Boxes().size(), boxes + 1);
        EXPECT_EQ(Boxes().back().Text, SizeReportText(form.WorkBitmap().Width(), form.WorkBitmap().Height(),
                                                      600, photo, PreviewFile()));
        EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
        EXPECT_TRUE(dialogs_.Requests.empty());
    }
}

// Refused as it comes in: the giver shows the refusal cursor, and nothing fails after the drop.
TEST_F(Drop, ADragThatBringsNoPhotoIsRefusedWhileItHovers) {
    const std::string notes = FileWith("notes.txt", {'b', 'o', 'n', 'j', 'o', 'u', 'r'});
    const std::string png = Photo("photo.png", 40, 30);
    const std::string bare = FileWith("sans-extension", {'x'});
    TForm1& form = CreateWindow();
    EXPECT_FALSE(DropOnPreview(form, {FileUrl(notes)}));
    EXPECT_FALSE(DropOnPreview(form, {FileUrl(notes), FileUrl(png), FileUrl(bare)}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(form.PhotoFileName, "");
    EXPECT_EQ(form.PhotoFolder, HomeFolder()) << "a refused drag changes nothing";

    // Among other files, the photo is what the drag brings.
    const std::string photo = Photo("plage.JPEG", 64, 48);
    EXPECT_TRUE(DropOnPreview(form, {FileUrl(notes), FileUrl(photo)}));
    EXPECT_EQ(form.PhotoFileName, photo);
    EXPECT_EQ(Boxes().size(), 1u) << "only the size report";
}

TEST_F(Drop, WhatIsNoLocalFileOrCanOnlyBeMovedIsNotTaken) {
    const std::string photo = Photo("plage.jpg", 64, 48);
    TForm1& form = CreateWindow();
    EXPECT_FALSE(DropOnPreview(form, {QUrl("https://varnelio.example.org/plage.jpg")}));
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
    const std::string hidden = Photo("2019/.cache/vignette.jpg", 40, 30);
    const std::string notes = FileWith("2019/notes.txt", {'x'});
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

    std::int64_t before = 0;
    std::int64_t after = 0;
    for (const std::string& photo : {beach, scan, deep}) {
        ASSERT_TRUE(std::filesystem::exists(WebVersion(photo))) << photo;
        before += FileSizeOf(photo);
        after += FileSizeOf(WebVersion(photo));
        EXPECT_EQ(ReadWholeFile(WebVersion(photo)), SavedByTheWindow(photo, 300, 60)) << photo;
    }
    EXPECT_EQ(summary.Text, "3 photos enregistrées pour le web.\rAVANT : Poids total = " +
                                FormatByteSize(static_cast<double>(before), ".") +
                                "\rAPRES : Poids total = " + FormatByteSize(static_cast<double>(after), "."));
}

TEST_F(Drop, AnExistingWebVersionIsPassedOverAndAFailureStopsNoOtherPhoto) {
    const std::string kept = Photo("plage.jpg", 64, 48);
    const std::string fresh = Photo("montagne.jpg", 48, 64);
    const std::string broken = FileWith("cassee.jpg", {'p', 'a', 's', ' ', 'J', 'P', 'E', 'G'});
    const std::vector<std::uint8_t> former = {'a', 'n', 'c', 'i', 'e', 'n'};
    FileWith("plage_web.jpg", former);
    TForm1& form = CreateWindow();
    ASSERT_TRUE(DropOnPreview(form, {FileUrl(kept), FileUrl(fresh), FileUrl(broken)}));

    EXPECT_EQ(ReadWholeFile(WebVersion(kept)), former) << "never written over";
    EXPECT_EQ(ReadWholeFile(WebVersion(fresh)), ExpectedWebJpeg(fresh, 600, 25));
    EXPECT_FALSE(std::filesystem::exists(WebVersion(broken)));
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string& text = Boxes().back().Text;
    EXPECT_TRUE(text.starts_with("1 photo enregistrée pour le web.\r1 photo passée : sa version web existe "
                                 "déjà.\rAVANT : Poids total = "))
        << text;
    EXPECT_NE(text.find("\r1 photo en échec :\r" + broken + " : ce fichier n'est pas une photo : "),
              std::string::npos)
        << text;
}

// "Annuler" stops the photos not yet begun; those under way end and are kept whole.
TEST_F(Drop, CancellingKeepsWhatIsDoneAndLeavesNoPartialFile) {
    // Every photo after the first waits for "Annuler" before it is converted.
    class WaitForCancel : public TDropConverter {
    public:
        BatchResult Convert(const BatchJob& job, const JobSettings& settings, int threads) override {
            if (started++ > 0) {
                cancelled.wait();
            }
            return ConvertPhoto(job, settings, threads);
        }
        std::atomic<int> started{0};
        std::shared_future<void> cancelled;
    };
    std::promise<void> cancel;
    WaitForCancel converter;
    converter.cancelled = cancel.get_future().share();
    const TPresenterScope<TDropConverter> scope(converter);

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
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<DropProgressDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->findChild<QProgressBar*>()->value() >= 1) {
            QPushButton* button = dialog->findChild<QPushButton*>();
            EXPECT_EQ(button->text(), "Annuler");
            button->click();
            cancel.set_value();
            presser.stop();
        }
    });
    presser.start();
    ASSERT_TRUE(DropOnPreview(form, items));
    ASSERT_FALSE(presser.isActive()) << "the dialog never showed a photo done";

    int written = 0;
    for (const std::string& photo : photos) {
        if (std::filesystem::exists(WebVersion(photo))) {
            ++written;
            EXPECT_EQ(ReadWholeFile(WebVersion(photo)), ExpectedWebJpeg(photo, 600, 25)) << photo;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(photos[0].substr(0, photos[0].rfind('/')))) {
        EXPECT_TRUE(entry.path().extension() == ".jpg") << "left behind: " << entry.path();
    }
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
    ASSERT_TRUE(DropOnPreview(form, {FileUrl(folder)}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back().Text, "Aucune photo JPEG ou BMP n'a été trouvée.");
}

TEST(DropSummary, CountsAgreeAndFailuresAreListedUpToTen) {
    DropSummary summary;
    summary.converted = 2;
    summary.passedOver = 3;
    summary.failed = 12;
    summary.bytesBefore = 3 * 1048576 / 2;
    summary.bytesAfter = 2560;
    for (int i = 0; i < 12; ++i) {
        summary.failures.push_back("p" + std::to_string(i) + ".jpg : Erreur JPEG #53");
    }
    std::string expected = "2 photos enregistrées pour le web.\r3 photos passées : leur version web existe "
                           "déjà.\rAVANT : Poids total = 1,50 Mo\rAPRES : Poids total = 2 Ko\r12 photos en "
                           "échec :";
    for (int i = 0; i < 10; ++i) {
        expected += "\rp" + std::to_string(i) + ".jpg : Erreur JPEG #53";
    }
    EXPECT_EQ(DropSummaryText(summary, ","), expected + "\r... et 2 autres.");

    DropSummary cancelled;
    cancelled.cancelled = true;
    cancelled.notDone = 1;
    EXPECT_EQ(DropSummaryText(cancelled, ","),
              "Enregistrement annulé : 1 photo non traitée.\r0 photo enregistrée pour le web.");
}

} // namespace
} // namespace varnelio::test
