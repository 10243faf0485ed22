#pragma once
// A bevel: a lowered line drawn along one edge of its box (only the shapes a description uses).

#include "platform/win32/TControl.h"

namespace varnelio {

class TBevel : public TControl {
public:
    explicit TBevel(TControl* parent);

    TBevelShape Shape() const { return shape_; }
    void setShape(TBevelShape shape);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TBevelShape shape_ = bsBox;
};

} // namespace varnelio
