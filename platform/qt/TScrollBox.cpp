/*
 * Leaving the widget unresizable keeps the control's own size, so a larger one scrolls.
 */
#include "platform/qt/TScrollBox.h"

namespace varnelio {

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

} // namespace varnelio
