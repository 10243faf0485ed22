/*
 * Draws a lowered box or a single line as a window that the mouse ignores. setShape stores the
 * shape and asks for a repaint; WindowProc then draws it from the current client size, leaving
 * other messages to TControl.
 */
#include "platform/win32/TBevel.h"

#include "platform/win32/TPanel.h"

namespace varnelio {

TBevel::TBevel(TControl* parent) : TControl(parent) {
    // Clicks go through to what is below, as a line takes none.
    MakeWindow(OwnClass(), WS_VISIBLE | WS_DISABLED, WS_EX_TRANSPARENT);
}

void TBevel::setShape(TBevelShape shape) {
    shape_ = shape;
    InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT TBevel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCHITTEST) {
        // Tells the system to look for the window underneath, so the bevel gets no mouse messages.
        return HTTRANSPARENT;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle(), &paint);
        RECT box;
        GetClientRect(Handle(), &box);
        switch (shape_) {
        case bsBox:
            DrawBevelEdge(dc, box, bvLowered);
            break;
        case bsTopLine:
            DrawBevelEdge(dc, {box.left, box.top, box.right, box.top + 2}, bvLowered);
            break;
        case bsBottomLine:
            // The line is a strip two pixels high: in a box 50 high it runs from 48 to 50.
            DrawBevelEdge(dc, {box.left, box.bottom - 2, box.right, box.bottom}, bvLowered);
            break;
        }
        // The BeginPaint and EndPaint pair marks the area as drawn; without it WM_PAINT would keep
        // coming.
        EndPaint(Handle(), &paint);
        return 0;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

} // namespace varnelio
