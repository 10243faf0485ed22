/*
 * Turns Qt's mouse, font and context menu events into the label's own virtual handlers, whose
 * default versions emit the matching signals. A subclass that overrides one must call the base
 * version for the signal still to be raised. Changes of caption, font or AutoSize all end in
 * AdjustBounds, which alone decides whether the label is resized.
 */
#include "platform/qt/TLabel.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include <optional>

namespace varnelio {

namespace {

// Empty for buttons with no counterpart here, such as the side buttons; the mouse events then do
// nothing.
std::optional<TMouseButton> ButtonOf(const QMouseEvent& event) {
    switch (event.button()) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return std::nullopt;
    }
}

} // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    // Plain text keeps a caption such as "<b>" from being read as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::Caption() const {
    return text().toStdString();
}

void TLabel::setCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    AdjustBounds();
}

void TLabel::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    // A wrapped label keeps its width, since the wrapping depends on it.
    if (autoSize_ && !wordWrap()) {
        resize(sizeHint());
    }
}

TColor TLabel::FontColor() const {
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(TColor color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TLabel::setUnderlined(bool underlined) {
    QFont own = font();
    own.setUnderline(underlined);
    setFont(own);
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // setFont ends up here too, so setUnderlined needs no resize of its own.
    if (event->type() == QEvent::FontChange) {
        AdjustBounds();
    }
}

void TLabel::Click() {
    emit OnClick();
}

void TLabel::DblClick() {
    emit OnDblClick();
}

void TLabel::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    emit OnMouseDown(button, x, y);
}

void TLabel::MouseUp(TMouseButton button, TShiftState, int x, int y) {
    emit OnMouseUp(button, x, y);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    const auto button = ButtonOf(*event);
    if (!button) {
        return;
    }
    if (*button == mbLeft) {
        clickPending_ = true;
    }
    const QPoint at = event->position().toPoint();
    MouseDown(*button, event->modifiers(), at.x(), at.y());
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto button = ButtonOf(*event);
    if (!button) {
        return;
    }
    // clickPending_ stays unset here, so the release that follows raises MouseUp but no second
    // Click.
    if (*button == mbLeft) {
        DblClick();
    }
    const QPoint at = event->position().toPoint();
    MouseDown(*button, event->modifiers(), at.x(), at.y());
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = ButtonOf(*event);
    if (!button) {
        return;
    }
    const QPoint at = event->position().toPoint();
    if (*button == mbLeft && clickPending_) {
        // Cleared even when the release falls outside, so that a press dragged off the label
        // cannot count later. Click comes before MouseUp.
        clickPending_ = false;
        if (rect().contains(at)) {
            Click();
        }
    }
    MouseUp(*button, event->modifiers(), at.x(), at.y());
}

void TLabel::contextMenuEvent(QContextMenuEvent* event) {
    if (popupMenu_ != nullptr) {
        popupMenu_->popup(event->globalPos());
    } else {
        QLabel::contextMenuEvent(event);
    }
}

} // namespace varnelio
