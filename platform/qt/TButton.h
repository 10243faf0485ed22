#pragma once
// A push button. Return and Enter press it when it has the focus, as Space does: the keyboard
// works the buttons the way the window's users know from the desktop it was designed on.

#include <QPushButton>

namespace varnelio {

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace varnelio
