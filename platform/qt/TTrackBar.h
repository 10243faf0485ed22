#pragma once
// A track bar: a horizontal slider from Min to Max at Position, with tick marks every Frequency
// below it. The arrow keys move it by LineSize, Page Up and Page Down by PageSize, Home and End
// to its ends; OnChange follows every move, however made. A tab stop.

#include "platform/core/FormDescription.h"
#include "platform/qt/TObject.h"

#include <QSlider>

namespace varnelio {

class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    void setPosition(int position) { setValue(position); }
    int Min() const { return minimum(); }
    void setMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void setMax(int max) { setMaximum(max); }
    void setTickMarks(TTickMarks marks);

    TNotifyEvent OnChange;
};

} // namespace varnelio
