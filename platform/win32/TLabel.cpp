#include "platform/win32/TLabel.h"

#include "platform/core/windows/WideText.h"
#include "platform/win32/TButton.h"

#include <commctrl.h>
#include <windowsx.h>

namespace varnelio {

LRESULT CALLBACK LabelMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    auto* label = reinterpret_cast<TLabel*>(data);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const TShiftState shift = static_cast<TShiftState>(wParam & (MK_SHIFT | MK_CONTROL));
    switch (message) {
    case WM_NCHITTEST:
        return HTCLIENT; // a static text lets the mouse through otherwise
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A second quick press is the double click's, not a second click's.
        SetCapture(window);
        label->clickPending_ = message == WM_LBUTTONDOWN;
        label->MouseDown(mbLeft, shift, x, y);
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        const bool inside = x >= 0 && y >= 0 && x < label->Width() && y < label->Height();
        const bool click = label->clickPending_ && inside;
        label->clickPending_ = false;
        // As the framework orders them: the click while the button still counts as held, then
        // the release.
        if (click) {
            label->Click();
        }
        label->MouseUp(mbLeft, shift, x, y);
        return 0;
    }
    case WM_RBUTTONDOWN:
        label->MouseDown(mbRight, shift, x, y);
        return 0;
    case WM_RBUTTONUP: {
        label->MouseUp(mbRight, shift, x, y);
        if (label->popupMenu_ != nullptr) {
            POINT at{x, y};
            ClientToScreen(window, &at);
            label->popupMenu_->Popup(window, at.x, at.y);
        }
        return 0;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, LabelMessages, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TLabel::TLabel(TControl* parent) : TControl(parent), colour_(GetSysColor(COLOR_BTNTEXT)) {
    MakeWindow(L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0);
    SetWindowSubclass(Handle(), LabelMessages, 1, reinterpret_cast<DWORD_PTR>(this));
}

std::string TLabel::Caption() const {
    return WindowText(Handle());
}

void TLabel::setCaption(const std::string& caption) {
    SetWindowTextW(Handle(), Wide(caption).c_str());
    AdjustBounds();
}

void TLabel::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::setWordWrap(bool wrap) {
    wrap_ = wrap;
    LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(SS_TYPEMASK);
    SetWindowLongPtrW(Handle(), GWL_STYLE, style | (wrap ? SS_LEFT : SS_LEFTNOWORDWRAP));
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    if (!autoSize_ || wrap_) {
        return;
    }
    HDC dc = GetDC(Handle());
    HGDIOBJ former = SelectObject(dc, FontHandle());
    const std::wstring text = Wide(Caption());
    RECT box{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, former);
    ReleaseDC(Handle(), dc);
    SetBounds(Left(), Top(), box.right - box.left, box.bottom - box.top);
}

void TLabel::setUnderlined(bool underlined) {
    TFontDescription own = Font();
    own.Underline = underlined;
    setFont(own);
}

void TLabel::setFontColor(TColor colour) {
    colour_ = colour;
    InvalidateRect(Handle(), nullptr, TRUE);
}

HBRUSH TLabel::StaticColours(HDC dc) {
    SetTextColor(dc, colour_);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void TLabel::Click() {
    Notify(OnClick, this);
}

void TLabel::MouseDown(TMouseButton, TShiftState, int, int) {}

void TLabel::MouseUp(TMouseButton, TShiftState, int, int) {}

} // namespace varnelio
