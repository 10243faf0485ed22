/*
 * Sets up a horizontal slider that takes the focus and passes its value changes on to OnChange.
 */
#include "platform/qt/TTrackBar.h"

namespace varnelio {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setTickPosition(QSlider::TicksBelow);
    // OnChange is read at each change, so it may be set or replaced after construction; Notify
    // skips an empty one.
    connect(this, &QSlider::valueChanged, this, [this] { Notify(OnChange, this); });
}

void TTrackBar::setTickMarks(TTickMarks marks) {
    switch (marks) {
    case tmBottomRight:
        setTickPosition(QSlider::TicksBelow);
        break;
    case tmTopLeft:
        setTickPosition(QSlider::TicksAbove);
        break;
    case tmBoth:
        setTickPosition(QSlider::TicksBothSides);
        break;
    }
}

} // namespace varnelio
