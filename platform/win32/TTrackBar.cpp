/*
 * Drives the common-controls track bar by messages; the control itself holds position and range.
 * The setters that can move the position end in Scrolled, which raises OnChange only when the
 * position differs from shown_.
 */
#include "platform/win32/TTrackBar.h"

#include <commctrl.h>

namespace varnelio {

TTrackBar::TTrackBar(TControl* parent) : TControl(parent) {
    MakeWindow(TRACKBAR_CLASSW, WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS, 0);
}

int TTrackBar::Position() const {
    return static_cast<int>(SendMessageW(Handle(), TBM_GETPOS, 0, 0));
}

void TTrackBar::setPosition(int position) {
    SendMessageW(Handle(), TBM_SETPOS, TRUE, position);
    Scrolled();
}

int TTrackBar::Min() const {
    return static_cast<int>(SendMessageW(Handle(), TBM_GETRANGEMIN, 0, 0));
}

void TTrackBar::setMin(int min) {
    SendMessageW(Handle(), TBM_SETRANGEMIN, TRUE, min);
    Scrolled();
}

int TTrackBar::Max() const {
    return static_cast<int>(SendMessageW(Handle(), TBM_GETRANGEMAX, 0, 0));
}

void TTrackBar::setMax(int max) {
    // A maximum set below the position moves it: at 50, setMax(30) leaves 30 and raises OnChange.
    SendMessageW(Handle(), TBM_SETRANGEMAX, TRUE, max);
    Scrolled();
}

void TTrackBar::setLineSize(int size) {
    SendMessageW(Handle(), TBM_SETLINESIZE, 0, size);
}

void TTrackBar::setPageSize(int size) {
    SendMessageW(Handle(), TBM_SETPAGESIZE, 0, size);
}

void TTrackBar::setFrequency(int frequency) {
    SendMessageW(Handle(), TBM_SETTICFREQ, frequency, 0);
}

void TTrackBar::setTickMarks(TTickMarks marks) {
    LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE) & ~(TBS_TOP | TBS_BOTTOM | TBS_BOTH);
    // TBS_BOTTOM is zero, so clearing the other two bits is what selects it.
    style |= marks == tmTopLeft ? TBS_TOP : marks == tmBoth ? TBS_BOTH : TBS_BOTTOM;
    SetWindowLongPtrW(Handle(), GWL_STYLE, style);
}

void TTrackBar::Scrolled() {
    const int now = Position();
    if (now != shown_) {
        // Stored before the call, so that a handler setting this same position again does not
        // raise OnChange without end.
        shown_ = now;
        Notify(OnChange, this);
    }
}

} // namespace varnelio
