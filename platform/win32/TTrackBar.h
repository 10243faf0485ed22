#pragma once
// A track bar: a horizontal slider from Min to Max at Position, with tick marks every Frequency
// below it. The arrow keys move it by LineSize, Page Up and Page Down by PageSize, Home and End
// to its ends; OnChange follows every move, however made. A tab stop.

#include "platform/win32/TControl.h"

namespace varnelio {

class TTrackBar : public TControl {
public:
    explicit TTrackBar(TControl* parent);

    int Position() const;
    void setPosition(int position);
    int Min() const;
    void setMin(int min);
    int Max() const;
    void setMax(int max);
    void setLineSize(int size);
    void setPageSize(int size);
    void setFrequency(int frequency);
    void setTickMarks(TTickMarks marks);

    TNotifyEvent OnChange;

    void Scrolled() override;

private:
    int shown_ = 0; // the position OnChange last told
};

} // namespace varnelio
