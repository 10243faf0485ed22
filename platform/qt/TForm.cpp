#include "TForm.h"

#include "Align.h"
#include "TLabel.h"

#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>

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

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent) {}

std::string TForm::Caption() const {
    return windowTitle().toStdString();
}

void TForm::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void TForm::DoCreate() {
    UsePixelFontHeights(*this);
    for (TLabel* label : findChildren<TLabel*>()) {
        label->AdjustBounds();
    }
    AlignTree(*this);
    emit OnCreate();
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
        emit OnShow();
    }
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignControls(*this, contentsRect());
    emit OnResize();
}

void TForm::closeEvent(QCloseEvent* event) {
    emit OnClose();
    event->accept();
}

} // namespace varnelio
