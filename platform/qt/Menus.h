#pragma once
// Pop-up menus: a TPopupMenu owned by its control holds TMenuItem entries, each with its caption
// and its OnClick, raised when the user chooses it.
//
//   auto* menu = new TPopupMenu(label);
//   auto* copy = new TMenuItem(menu);
//   copy->setCaption("Copy");
//   copy->OnClick = [this](TObject* Sender) { CopyClick(Sender); };
//   menu->Add(copy);
//   label->setPopupMenu(menu);

#include "platform/qt/TObject.h"

#include <QAction>
#include <QMenu>

#include <string>

namespace varnelio {

class TMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMenuItem(QObject* owner);

    std::string Caption() const { return text().toStdString(); }
    void setCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    // As the user's choice does.
    void Click() { trigger(); }

    TNotifyEvent OnClick;
};

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* owner);

    void Add(TMenuItem* item) { addAction(item); }
    int Count() const { return static_cast<int>(actions().size()); }
};

} // namespace varnelio
