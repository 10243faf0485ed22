/*
 * Paints a control's one-pixel bevels and keeps room for them. The setters store a cut and
 * invalidate the window; the WM_PAINT that follows draws the outer edge, then the inner one in the
 * box the first call returns. ClientRoom takes the same pixels off each side.
 */
#include "platform/win32/TPanel.h"

namespace varnelio {

TPanel::TPanel(TControl* parent) : TControl(parent) {
    MakeWindow(OwnClass(), WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
}

void TPanel::setBevelOuter(TBevelCut cut) {
    outer_ = cut;
    // TRUE has the background erased, or an edge changed to bvNone would stay on screen.
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TPanel::setBevelInner(TBevelCut cut) {
    inner_ = cut;
    InvalidateRect(Handle(), nullptr, TRUE);
}

RECT TPanel::ClientRoom() const {
    RECT room = TControl::ClientRoom();
    // Two bevels take 2 pixels a side: a room of 0,0,100,50 becomes 2,2,98,48.
    const int border = (outer_ != bvNone ? 1 : 0) + (inner_ != bvNone ? 1 : 0);
    InflateRect(&room, -border, -border);
    return room;
}

LRESULT TPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle(), &paint);
        RECT box;
        GetClientRect(Handle(), &box);
        box = DrawBevelEdge(dc, box, outer_);
        DrawBevelEdge(dc, box, inner_);
        EndPaint(Handle(), &paint);
        return 0;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

RECT DrawBevelEdge(HDC dc, RECT box, TBevelCut cut) {
    if (cut == bvNone) {
        return box;
    }
    const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF topLeft = cut == bvLowered ? dark : light;
    const COLORREF bottomRight = cut == bvLowered ? light : dark;
    auto line = [dc](COLORREF colour, int x, int y, int width, int height) {
        const RECT r{x, y, x + width, y + height};
        SetBkColor(dc, colour);
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    };
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // The bottom and right lines come last and own the corners they share with the other two. In a
    // box 0,0,100,50 they lie at y 49 and x 99, and 1,1,99,49 is returned.
    line(topLeft, box.left, box.top, width, 1);
    line(topLeft, box.left, box.top, 1, height);
    line(bottomRight, box.left, box.bottom - 1, width, 1);
    line(bottomRight, box.right - 1, box.top, 1, height);
    InflateRect(&box, -1, -1);
    return box;
}

} // namespace varnelio
