/*
 * Keeps a margin as wide as the visible bevels, aligns the children inside it at each resize and
 * paints the bevels in that same margin.
 */
#include "platform/qt/TPanel.h"

#include <QPainter>

namespace varnelio {

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    UpdateBorder();
}

void TPanel::setBevelOuter(TBevelCut cut) {
    bevelOuter_ = cut;
    UpdateBorder();
}

void TPanel::setBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    UpdateBorder();
}

void TPanel::UpdateBorder() {
    // One pixel for each bevel in use: raised outside with none inside gives 1, two visible bevels
    // give 2.
    const int width = (bevelOuter_ != bvNone ? 1 : 0) + (bevelInner_ != bvNone ? 1 : 0);
    setContentsMargins(width, width, width, width);
    update();
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignControls(*this, contentsRect());
}

void TPanel::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    QRect edge = rect();
    for (TBevelCut cut : {bevelOuter_, bevelInner_}) {
        if (cut == bvNone) {
            continue;
        }
        const QColor topLeft =
            cut == bvLowered ? palette().color(QPalette::Dark) : palette().color(QPalette::Light);
        const QColor bottomRight =
            cut == bvLowered ? palette().color(QPalette::Light) : palette().color(QPalette::Dark);
        painter.setPen(topLeft);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        // Drawn after the light or dark top and left edges, so the top-right and bottom-left
        // corner pixels take this colour.
        painter.setPen(bottomRight);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
        // Moves in one pixel for the inner bevel: a 100 by 50 edge becomes 98 by 48. A bevel of
        // bvNone skips this and takes no room.
        edge.adjust(1, 1, -1, -1);
    }
}

} // namespace varnelio
