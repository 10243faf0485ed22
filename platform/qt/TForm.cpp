#include "platform/qt/TForm.h"

#include "platform/qt/Align.h"
#include "platform/qt/FormBuilder.h"
#include "platform/qt/TLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>

#include <cmath>

namespace varnelio {

namespace {

// The description gives fonts in points, as the window was designed at 96 pixels per inch, where
// they stood for whole pixel heights (8 points = 11 pixels). Keep those heights; a screen of
// another density scales the whole window instead.
void UsePixelFontHeights(QWidget& root) {
    auto toPixels = [](QWidget& widget) {
        QFont font = widget.font();
        if (font.pointSizeF() > 0) {
            font.setPixelSize(static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
            widget.setFont(font);
        }
    };
    toPixels(root);
    for (QWidget* child : root.findChildren<QWidget*>()) {
        if (child->testAttribute(Qt::WA_SetFont)) {
            toPixels(*child);
        }
    }
}

void AlignTree(QWidget& root) {
    AlignControls(root, root.contentsRect());
    for (QWidget* child : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        AlignTree(*child);
    }
}

// The local files among the dragged items, as file names the system takes.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data == nullptr) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return files;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent) {}

std::string TForm::Caption() const {
    return windowTitle().toStdString();
}

void TForm::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::Build(const TFormDescription& description) {
    BuildForm(*this, description);
    setPosition(description.Position);
    setWindowState(description.WindowState);
}

void TForm::DoCreate() {
    UsePixelFontHeights(*this);
    for (TLabel* label : findChildren<TLabel*>()) {
        label->AdjustBounds();
    }
    AlignTree(*this);
    Notify(OnCreate, this);
}

void TForm::Show() {
    if (position_ == poScreenCenter) {
        if (const QScreen* display = screen()) {
            // The frame is known once the window exists; it is the whole window that is centred.
            winId();
            const QRect room = display->availableGeometry();
            const QSize outside = frameGeometry().size();
            move(room.x() + (room.width() - outside.width()) / 2,
                 room.y() + (room.height() - outside.height()) / 2);
        }
    }
    switch (windowState_) {
    case wsMaximized:
        showMaximized();
        break;
    case wsMinimized:
        showMinimized();
        break;
    case wsNormal:
        show();
        break;
    }
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the task bar is not a new showing.
    if (!event->spontaneous()) {
        Notify(OnShow, this);
    }
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignControls(*this, contentsRect());
    Notify(OnResize, this);
}

void TForm::closeEvent(QCloseEvent* event) {
    Notify(OnClose, this);
    event->accept();
}

void TForm::DropFiles(const std::vector<std::string>&) {}

bool TForm::TakesFiles(const std::vector<std::string>&) const {
    return true;
}

// Takes the drag when it brings files this form can use, no dialog is waiting for an answer, and
// the giver lets the files be copied or linked: a drop accepted as a move would let the giver
// delete the photo. What the files are is asked once per drag, not at every move.
bool TForm::TakeDrag(QDropEvent& event, bool askAgain) {
    if (askAgain) {
        const std::vector<std::string> files = LocalFiles(event.mimeData());
        dragUsable_ = !files.empty() && TakesFiles(files);
    }
    if (!dragUsable_ || QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event.possibleActions() & action) {
            event.setDropAction(action);
            event.accept();
            return true;
        }
    }
    return false;
}

void TForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!TakeDrag(*event, true)) {
        event->ignore();
    }
}

void TForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!TakeDrag(*event, false)) {
        event->ignore();
    }
}

void TForm::dropEvent(QDropEvent* event) {
    if (!TakeDrag(*event, true)) {
        event->ignore();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, files = LocalFiles(event->mimeData())] { Guarded([&] { DropFiles(files); }); },
        Qt::QueuedConnection);
}

} // namespace varnelio
