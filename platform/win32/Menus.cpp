/*
 * Holds menu entries and shows them through a system menu that lives only for one Popup call. The
 * object owns its items; the system menu gets just their captions and numbers.
 */
#include "platform/win32/Menus.h"

#include "platform/core/windows/WideText.h"

namespace varnelio {

TMenuItem::TMenuItem(TPopupMenu*) {}

TPopupMenu::TPopupMenu(TObject*) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Add(TMenuItem* item) {
    items_.emplace_back(item);
}

void TPopupMenu::Popup(HWND window, int x, int y) {
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Numbers start at 1 because TrackPopupMenu returns 0 when nothing is chosen; number 3 is
        // thus items_[2].
        AppendMenuW(menu, MF_STRING, i + 1, Wide(items_[i]->Caption()).c_str());
    }
    const auto chosen = static_cast<std::size_t>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, window, nullptr));
    DestroyMenu(menu);
    if (chosen >= 1 && chosen <= items_.size()) {
        items_[chosen - 1]->Click();
    }
}

} // namespace varnelio
