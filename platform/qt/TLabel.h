#pragma once
// A text label. With AutoSize (the default) it takes the size of its text whenever the text or
// the font changes, keeping its top-left corner; otherwise it keeps the size it was given.
//
//   label->setCaption("600");
//
// Mouse buttons come to the virtual MouseDown and MouseUp; a left press and release inside the
// label make a Click, and a second quick press makes a DblClick instead of a second Click. Click,
// DblClick, MouseDown and MouseUp raise the matching signals. A right click pops up PopupMenu.

#include "platform/qt/Colors.h"
#include "platform/qt/Menus.h"

#include <QLabel>

#include <string>

namespace varnelio {

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// The keys held with a mouse button.
using TShiftState = Qt::KeyboardModifiers;

class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    std::string Caption() const;
    void setCaption(const std::string& caption);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    void AdjustBounds();

    TColor FontColor() const;
    void setFontColor(TColor color);

    // The font's underline, the rest of it as it was.
    void setUnderlined(bool underlined);

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void setPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(varnelio::TMouseButton button, int x, int y);
    void OnMouseUp(varnelio::TMouseButton button, int x, int y);

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool autoSize_ = true;
    // A left press that a release inside the label turns into a click.
    bool clickPending_ = false;
    TPopupMenu* popupMenu_ = nullptr;
};

} // namespace varnelio
