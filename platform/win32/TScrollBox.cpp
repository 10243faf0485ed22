/*
 * Scrolls one child by moving it: x_ and y_ hold the offsets, and the child sits at their
 * negatives. UpdateBars sets the bars' ranges when the box is sized or the child moves, then
 * ScrollTo clamps each offset and places the child; the scroll messages end in ScrollTo too.
 * placing_ is set around that placement, so that a ChildMoved it causes does not start UpdateBars
 * again.
 */
#include "platform/win32/TScrollBox.h"

#include <algorithm>

namespace varnelio {

TScrollBox::TScrollBox(TControl* parent) : TControl(parent) {
    MakeWindow(OwnClass(), WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE);
}

void TScrollBox::ChildMoved(TControl&) {
    if (!placing_) {
        UpdateBars();
    }
}

// Each bar spans the child; a child that fits hides its bar.
void TScrollBox::UpdateBars() {
    if (Controls().empty()) {
        return;
    }
    const TControl& child = *Controls().front();
    RECT room;
    GetClientRect(Handle(), &room);
    for (const int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        // A child 500 wide in a room of 300 gets nMax 499 and nPage 300, so offsets 0 to 200 can
        // be reached.
        info.nMax = (bar == SB_HORZ ? child.Width() : child.Height()) - 1;
        info.nPage = static_cast<UINT>(bar == SB_HORZ ? room.right : room.bottom);
        SetScrollInfo(Handle(), bar, &info, TRUE);
    }
    // The ranges must be set first, as ScrollTo reads them back. If that room grows to 400, an
    // offset of 200 is pulled back to 100, leaving no gap after the child.
    ScrollTo(SB_HORZ, x_);
    ScrollTo(SB_VERT, y_);
}

void TScrollBox::ScrollTo(int bar, int position) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle(), bar, &info);
    const int last = std::max(0, info.nMax + 1 - static_cast<int>(info.nPage));
    position = std::clamp(position, 0, last);
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(Handle(), bar, &info, TRUE);
    (bar == SB_HORZ ? x_ : y_) = position;
    if (!Controls().empty()) {
        TControl& child = *Controls().front();
        placing_ = true;
        child.SetBounds(-x_, -y_, child.Width(), child.Height());
        placing_ = false;
    }
}

LRESULT TScrollBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam is zero for the box's own bars; a message from a child control carries its handle
    // there and goes on to TControl.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam == 0) {
        const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(Handle(), bar, &info);
        int position = info.nPos;
        switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            position -= 8;
            break;
        case SB_LINERIGHT:
            position += 8;
            break;
        case SB_PAGELEFT:
            position -= static_cast<int>(info.nPage);
            break;
        case SB_PAGERIGHT:
            position += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // nTrackPos has 32 bits, while the position in wParam is cut to 16.
            position = info.nTrackPos;
            break;
        default:
            break;
        }
        ScrollTo(bar, position);
        return 0;
    }
    if (message == WM_SIZE) {
        UpdateBars();
    }
    return TControl::WindowProc(message, wParam, lParam);
}

} // namespace varnelio
