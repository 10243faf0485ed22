#include "platform/qt/TBevel.h"

#include <QPainter>

namespace varnelio {

TBevel::TBevel(QWidget* parent) : QWidget(parent) {
    // Clicks pass through to whatever lies beneath the bevel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::setShape(TBevelShape shape) {
    shape_ = shape;
    update();
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QRect r = rect();
    switch (shape_) {
    case bsBottomLine:
        painter.setPen(shadow);
        // QRect::bottom() is the last row inside: at height 10 the shadow falls on row 8 and the
        // light on row 9.
        painter.drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        painter.setPen(light);
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        break;
    case bsTopLine:
        painter.setPen(shadow);
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        painter.setPen(light);
        painter.drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
        break;
    case bsBox:
        painter.setPen(shadow);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn after the shadow, the light lines take the two corners they share with it, bottom
        // left and top right.
        painter.setPen(light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        break;
    }
}

} // namespace varnelio
