/*
 * Checks what happens when files are dropped on the window: one photo opens as if browsed, several
 * photos or folders are converted beside themselves, and other files are passed over. Results are
 * read from the disk and from the recorded message boxes. The cancel test puts its own converter
 * in place and presses the progress dialog's button from a timer. Timer and converter meet through
 * the promise and the text declared above the callback, which that test resets before each use.
 */
#include "tests/app/win32/WindowFixture.h"

#include "app/DropConversion.h"
#include "jobs/JobConversion.h"
#include "pipeline/SizeReport.h"
#include "platform/core/FileBytes.h"
#include "platform/win32/Locale.h"
#include "platform/win32/ProgressDialog.h"

#include <commctrl.h>

#include <atomic>
#include <future>
#include <thread>

namespace varnelio::test {
namespace {

class Drop : public WindowFixture {
protected:
    // Cuts at the last dot and adds the ending, so "plage.JPG" becomes "plage_web.jpg". The
    // photo's name must have an extension.
    static std::string WebVersion(const std::string& photo) {
        return photo.substr(0, photo.rfind('.')) + "_web.jpg";
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(PathOf(path)); }
};

TEST_F(Drop, APhotoDroppedFromExplorerOpensAsIfBrowsed) {
    // One name has an upper-case extension and the other is a bitmap, so the drop has to accept
    // both.
    for (const std::string name : {"2004\\plage.JPG", "scans\\carte.bmp"}) {
        const std::string photo = name.ends_with(".bmp") ? BmpPhoto(name, 80, 60) : Photo(name, 800, 600);
        TForm1& form = StartWindow();
        form.Show();
        DropFiles(form, {photo});

        EXPECT_EQ(form.PhotoFolder, photo.substr(0, photo.rfind('\\') + 1));
        EXPECT_EQ(form.PhotoFileName, photo);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes().back().Text, SizeReportText(form.WorkBitmap().Width(), form.WorkBitmap().Height(),
                                                      600, photo, PreviewFile()));
        EXPECT_EQ(ReadWholeFile(PreviewFile()), ExpectedWebJpeg(photo, 600, 25));
        EXPECT_TRUE(dialogs_.Requests.empty());
        // The boxes outlive each window, and the next round again expects exactly one.
        boxes_.Shown.clear();
    }
}

TEST_F(Drop, ADropThatBringsNoPhotoChangesNothing) {
    const std::string notes = FileWith("notes.txt", {'b', 'o', 'n', 'j', 'o', 'u', 'r'});
    const std::string bare = FileWith("sans-extension", {'x'});
    TForm1& form = StartWindow();
    form.Show();
    DropFiles(form, {notes, bare});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(form.PhotoFileName, "");
    EXPECT_EQ(form.PhotoFolder, "c:\\");
}

// Two or more photos, or folders, are each saved for the web beside themselves as "Enregistrer..."
// saves them; one box then sums it up.
TEST_F(Drop, SeveralPhotosAndFoldersAreEachSavedBesideThemselves) {
    const std::string beach = Photo("plage.JPG", 320, 200);
    const std::string scan = BmpPhoto("scans\\carte.bmp", 90, 140);
    const std::string deep = Photo("2019\\été\\montagne.jpeg", 150, 100);
    const std::string notes = FileWith("2019\\notes.txt", {'x'});
    TForm1& form = StartWindow();
    form.Show();
    form.TrackBar2->setPosition(300);
    form.TrackBar1->setPosition(60);
    // The drop holds duplicates: the beach photo is named twice, and the notes are named once and
    // also lie in the dropped folder. The summary below still counts 3 photos and 1 skipped file.
    DropFiles(form, {beach, scan, PhotosFolder() + "2019", notes, beach});

    ASSERT_EQ(Boxes().size(), 1u) << "no size report, one summary";
    EXPECT_EQ(form.PhotoFileName, "") << "the drop opens no photo";
    // The expected totals are added up from the files on disk, each photo counted once, so a
    // duplicate counted twice would show in the summary's text.
    std::int64_t before = 0;
    std::int64_t after = 0;
    for (const std::string& photo : {beach, scan, deep}) {
        ASSERT_TRUE(Exists(WebVersion(photo))) << photo;
        EXPECT_EQ(ReadWholeFile(WebVersion(photo)), ExpectedWebJpeg(photo, 300, 60)) << photo;
        before += FileSizeOf(photo);
        after += FileSizeOf(WebVersion(photo));
    }
    EXPECT_FALSE(Exists(PhotosFolder() + "2019\\notes_web.jpg"));
    EXPECT_EQ(Boxes()[0].Text, "3 photos enregistrées pour le web.\r1 fichier passé : ce n'est pas une photo."
                               "\rAVANT : Poids total = " +
                                   FormatByteSize(static_cast<double>(before), DecimalSeparator()) +
                                   "\rAPRES : Poids total = " +
                                   FormatByteSize(static_cast<double>(after), DecimalSeparator()));
}

// These are globals because a timer callback receives no pointer of the caller's own.
std::promise<void> cancel;
std::string pressed;

// On the window's thread, while the progress dialog's loop runs: "Annuler" is pressed once the
// dialog shows a photo done, and the photos waiting for it are let go.
void CALLBACK PressAnnulerOnceAPhotoIsDone(HWND, UINT, UINT_PTR timer, DWORD) {
    TProgressDialog* dialog = ShownWindowOf<TProgressDialog>();
    // The timer may fire before the dialog exists, or again after the press; a second set_value on
    // the same promise would throw.
    if (dialog == nullptr || !pressed.empty()) {
        return;
    }
    HWND bar = FindWindowExW(dialog->Handle(), nullptr, PROGRESS_CLASSW, nullptr);
    // The bar's position is taken as the number of photos done, so the press waits for the first.
    if (SendMessageW(bar, PBM_GETPOS, 0, 0) < 1) {
        return;
    }
    HWND button = FindWindowExW(dialog->Handle(), nullptr, L"BUTTON", nullptr);
    pressed = TextOf(button);
    // SendMessage returns once the click has been handled, so the cancel is in before the waiting
    // photos are released on the next line. In the other order they could be converted as if
    // nobody had cancelled.
    SendMessageW(button, BM_CLICK, 0, 0);
    cancel.set_value();
    KillTimer(nullptr, timer);
}

// "Annuler" in the progress dialog stops the photos not yet begun; those under way end and are
// kept whole.
TEST_F(Drop, AnnulerKeepsWhatIsDoneAndLeavesNoPartialFile) {
    // Every photo after the first waits for "Annuler" before it is converted.
    class WaitForCancel : public TDropConverter {
    public:
        BatchResult Convert(const BatchJob& job, const JobSettings& settings, int threads) override {
            // The old value is tested, so just the first call goes straight on. The counter is
            // atomic because photos may be converted on several threads at once.
            if (started++ > 0) {
                cancelled.wait();
            }
            return ConvertJob(job, settings, threads);
        }
        std::atomic<int> started{0};
        std::shared_future<void> cancelled;
    };
    // A promise gives out its future once, so each run needs a new one. It has to be in place
    // before the timer starts.
    cancel = {};
    WaitForCancel converter;
    // A shared future lets several threads wait for the same signal.
    converter.cancelled = cancel.get_future().share();
    const TPresenterScope<TDropConverter> scope(converter);

    // More photos than the machine has threads, so that some are still waiting when the cancel
    // comes: 8 threads give 11 photos. Where the thread count is unknown and reported as 0, there
    // are still 3.
    const int count = static_cast<int>(std::thread::hardware_concurrency()) + 3;
    std::vector<std::string> photos;
    for (int i = 0; i < count; ++i) {
        // Each photo is one pixel wider than the last, so a web version written under another
        // photo's name would not match.
        photos.push_back(Photo("lot\\photo" + std::to_string(i) + ".jpg", 64 + i, 48));
    }
    TForm1& form = StartWindow();
    form.Show();
    pressed.clear();
    // With no window given, the callback is run by whichever message loop is turning on this
    // thread, here the progress dialog's during the drop.
    const UINT_PTR presser = SetTimer(nullptr, 0, 5, PressAnnulerOnceAPhotoIsDone);
    DropFiles(form, photos);
    // Stops the timer if the callback never got as far as stopping it itself.
    KillTimer(nullptr, presser);
    ASSERT_EQ(pressed, "Annuler") << "the dialog never showed a photo done";

    int written = 0;
    for (const std::string& photo : photos) {
        if (Exists(WebVersion(photo))) {
            ++written;
            EXPECT_EQ(ReadWholeFile(WebVersion(photo)), ExpectedWebJpeg(photo, 600, 25)) << photo;
        }
    }
    // A partial file under another extension would be found here; one named .jpg would fail the
    // byte comparison above.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() / "photos" / "lot")) {
        EXPECT_TRUE(entry.path().extension() == ".jpg") << "left behind: " << entry.path();
    }
    // The first photo does not wait, so at least one is written, and at least one must have been
    // stopped.
    EXPECT_GE(written, 1);
    EXPECT_LT(written, count);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes().back().Text.starts_with("Enregistrement annulé : " + std::to_string(count - written) +
                                                " photos non traitées.\r" + std::to_string(written)))
        << Boxes().back().Text;
    EXPECT_TRUE(IsWindowEnabled(form.Handle())) << "the window takes input again";
}

} // namespace
} // namespace varnelio::test
