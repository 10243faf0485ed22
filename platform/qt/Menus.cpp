#include "platform/qt/Menus.h"

namespace varnelio {

TMenuItem::TMenuItem(QObject* owner) : QAction(owner) {
    connect(this, &QAction::triggered, this, [this] { Notify(OnClick, this); });
}

TPopupMenu::TPopupMenu(QWidget* owner) : QMenu(owner) {}

} // namespace varnelio
