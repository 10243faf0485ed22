#include "WindowFixture.h"

#include "FileBytes.h"
#include "SizeReport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace varnelio::test {
namespace {

QUrl FileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

class Drop : public WindowFixture {
protected:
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

TEST_F(Drop, OfSeveralFilesTheFirstOpens) {
    const std::string first = Photo("plage.jpg", 64, 48);
    const std::string second = Photo("montagne.jpg", 48, 64);
    TForm1& form = CreateWindow();
    ASSERT_TRUE(DropOnPreview(form, {FileUrl(first), FileUrl(second)}));
    EXPECT_EQ(form.PhotoFileName, first);
    EXPECT_EQ(Boxes().size(), 1u);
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

} // namespace
} // namespace varnelio::test
