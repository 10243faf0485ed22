#pragma once
// A scroll box: docks by its Align, shows its one control at its natural size at the top-left
// corner and scrolls when the control is larger. Never a tab stop.

#include "platform/win32/TControl.h"

namespace varnelio {

class TScrollBox : public TControl {
public:
    explicit TScrollBox(TControl* parent);

    void ChildMoved(TControl& child) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateBars();
    void ScrollTo(int bar, int position);

    bool placing_ = false;
    int x_ = 0;
    int y_ = 0;
};

} // namespace varnelio
