#pragma once
// A push button, a tab stop; a press (the mouse, Space, or Return and Enter when it has the
// focus) raises OnClick.

#include "platform/win32/TControl.h"

namespace varnelio {

class TButton : public TControl {
public:
    explicit TButton(TControl* parent);

    std::string Caption() const;
    void setCaption(const std::string& caption);
    // As the user's press does.
    void Click();

    TNotifyEvent OnClick;

    void Command(WORD code) override;
};

// The text of a window, in UTF-8.
std::string WindowText(HWND window);

} // namespace varnelio
