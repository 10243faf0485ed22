#pragma once
// A text label. With AutoSize (the default) it takes the size of its text whenever the text or
// the font changes, keeping its top-left corner; otherwise it keeps the size it was given, and
// with WordWrap its lines break at its width. A left press and release inside it make a Click
// (OnClick); the mouse buttons come to the virtual MouseDown and MouseUp; a right click pops up
// PopupMenu.

#include "platform/win32/Menus.h"
#include "platform/win32/TControl.h"

namespace varnelio {

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// The keys held with a mouse button (MK_SHIFT, MK_CONTROL).
using TShiftState = unsigned;
using TColor = COLORREF;
inline constexpr TColor clBlue = RGB(0, 0, 255);
inline constexpr TColor clPurple = RGB(128, 0, 128);

class TLabel : public TControl {
public:
    explicit TLabel(TControl* parent);

    std::string Caption() const;
    void setCaption(const std::string& caption);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    void setWordWrap(bool wrap);
    void AdjustBounds();

    TColor FontColor() const { return colour_; }
    void setFontColor(TColor colour);
    // The font's underline, the rest of it as it was.
    void setUnderlined(bool underlined);

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void setPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    TNotifyEvent OnClick;

    HBRUSH StaticColours(HDC dc) override;

protected:
    virtual void Click();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void FontChanged() override { AdjustBounds(); }

private:
    friend LRESULT CALLBACK LabelMessages(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    bool autoSize_ = true;
    bool wrap_ = false;
    bool clickPending_ = false;
    TColor colour_;
    TPopupMenu* popupMenu_ = nullptr;
};

} // namespace varnelio
