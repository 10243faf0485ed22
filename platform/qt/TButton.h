#pragma once
// A push button. Return and Enter press it when it has the focus, as Space does: the keyboard
// works the buttons the way the window's users know from the desktop it was designed on. A press
// raises OnClick.

#include "platform/qt/TObject.h"

#include <QPushButton>

#include <string>

namespace varnelio {

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    std::string Caption() const { return text().toStdString(); }
    void setCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace varnelio
