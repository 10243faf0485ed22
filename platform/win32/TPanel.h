#pragma once
// A panel: a box whose bevels (outer, then inner) are each one pixel of lowered or raised edge,
// that docks by its Align and docks its own aligned children inside its bevels.

#include "platform/win32/TControl.h"

namespace varnelio {

class TPanel : public TControl {
public:
    explicit TPanel(TControl* parent);

    TBevelCut BevelOuter() const { return outer_; }
    void setBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return inner_; }
    void setBevelInner(TBevelCut cut);

    RECT ClientRoom() const override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TBevelCut outer_ = bvRaised;
    TBevelCut inner_ = bvNone;
};

// Draws a one-pixel edge around box, lowered or raised, and returns the box inside it.
RECT DrawBevelEdge(HDC dc, RECT box, TBevelCut cut);

} // namespace varnelio
