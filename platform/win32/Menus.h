#pragma once
// Pop-up menus: a TPopupMenu owned by its control holds TMenuItem entries, each with its caption
// and its OnClick, raised when the user chooses it (a system pop-up menu, TrackPopupMenu).
//
//   auto* menu = new TPopupMenu(label);
//   auto* copy = new TMenuItem(menu);
//   copy->setCaption("Copy");
//   copy->OnClick = [this](TObject* Sender) { CopyClick(Sender); };
//   menu->Add(copy);
//   label->setPopupMenu(menu);

#include "platform/win32/TObject.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace varnelio {

class TPopupMenu;

class TMenuItem : public TObject {
public:
    // The menu the item is made for owns it once added.
    explicit TMenuItem(TPopupMenu* owner);

    const std::string& Caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }
    // As the user's choice does.
    void Click() { Notify(OnClick, this); }

    TNotifyEvent OnClick;

private:
    std::string caption_;
};

class TPopupMenu : public TObject {
public:
    // Freed with its owner (TControl's pop-up menus are theirs to free).
    explicit TPopupMenu(TObject* owner);
    ~TPopupMenu() override;

    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
    // Shows the menu at the screen point for window and runs the chosen item's OnClick, if any.
    void Popup(HWND window, int x, int y);

private:
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

} // namespace varnelio
