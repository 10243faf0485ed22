/*
 * Plays the user for the window tests: it starts the main window with given arguments, sets its
 * sliders, presses its buttons and drops files on it. Photos are written under the test's private
 * home, where the saved and preview files are read back as bytes. A save goes through the scripted
 * dialogs, so its answer has to be queued before the click that asks for it.
 */
#include "tests/app/WindowFixture.h"

#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "platform/qt/OpenWith.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/WindowRoute.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

namespace varnelio::test {

void WindowFixture::SetUpTestSuite() {
    RegisterPhotoFormats();
}

void WindowFixture::TearDown() {
    FinishOpenWithUpdates();
}

TForm1& WindowFixture::CreateWindow(std::vector<std::string> params) {
    // The arguments are set first, because CreateForm makes the window that starts with them.
    app_->setParams(std::move(params));
    TForm1* form = nullptr;
    app_->CreateForm(form);
    return *form;
}

void WindowFixture::Close(TForm1& form) {
    form.show();
    form.Close();
}

std::string WindowFixture::Photo(const std::string& name, int width, int height) {
    const std::filesystem::path file = home_.Path() / "photos" / name;
    // The name may hold subfolders, which are made here before the file is written.
    std::filesystem::create_directories(file.parent_path());
    const std::string path = file.string();
    WriteJpegFile(GradientBitmap(width, height), path, 90);
    return path;
}

std::string WindowFixture::BmpPhoto(const std::string& name, int width, int height) {
    return FileWith(name, Bmp24Of(GradientBitmap(width, height)));
}

std::string WindowFixture::FileWith(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path file = home_.Path() / "photos" / name;
    std::filesystem::create_directories(file.parent_path());
    const std::string path = file.string();
    WriteFileReplacing(path, bytes);
    return path;
}

std::vector<std::uint8_t> WindowFixture::ExpectedWebJpeg(const std::string& photo, int longSide,
                                                         int quality) {
    return WindowRouteExport(photo, longSide, quality, home_.File("expected.jpg"));
}

std::vector<std::uint8_t> WindowFixture::SavedByTheWindow(const std::string& photo, int longSide,
                                                          int quality) {
    TForm1& form = CreateWindow({photo});
    // Kept so that a test can still look at this window's image and bitmap once the bytes are
    // returned.
    savingForm_ = &form;
    // TrackBar2 holds the long side and TrackBar1 the quality; both are set before the click,
    // which saves with their values.
    form.TrackBar2->setValue(longSide);
    form.TrackBar1->setValue(quality);
    const std::string saved = home_.File("enregistre.jpg");
    dialogs_.Answers.push_back(saved);
    form.Button4->click();
    const std::vector<std::uint8_t> bytes = ReadWholeFile(saved);
    EXPECT_EQ(bytes, ReadWholeFile(PreviewFile())) << photo;
    return bytes;
}

bool WindowFixture::DropOnPreview(TForm1& form, const QList<QUrl>& items, Qt::DropActions offered) {
    // Both events point to this data without owning it, so it has to outlive the two sendEvent
    // calls.
    QMimeData data;
    data.setUrls(items);
    QWidget* target = form.ScrollBox2->viewport();
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the drag: no drop is sent, and the caller gets false.
    if (!enter.isAccepted()) {
        return false;
    }
    EXPECT_NE(enter.dropAction(), Qt::MoveAction) << "the giver must never delete the photo";
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_NE(drop.dropAction(), Qt::MoveAction);
    // Runs what the drop left in the event queue, so the caller finds its results on return.
    QApplication::processEvents();
    return true;
}

} // namespace varnelio::test
