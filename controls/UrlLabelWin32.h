#pragma once
// The link label on Windows (UrlLabel.h says what it does): blue, underlined, the program's "HAND"
// cursor, ActiveColor while the left button is held, a click opening URL (or the caption when URL
// is blank) through the shell, and a pop-up menu whose "Copy" puts the caption on the clipboard.

#include "platform/win32/TLabel.h"

#include <string>

namespace varnelio {

class TUrlLabel : public TLabel {
public:
    explicit TUrlLabel(TControl* owner);
    ~TUrlLabel() override;

    const std::string& URL() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    TColor ActiveColor() const { return activeColor_; }
    void setActiveColor(TColor color) { activeColor_ = color; }

    HMENU CopyPopupMenu() const { return copyPopupMenu_; }
    // Puts the caption on the clipboard, as the menu's "Copy" does.
    void CopyClick();

protected:
    void Click() override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;
    void MenuChosen(UINT item) override;

private:
    std::string url_;
    TColor savedColor_ = clBlue;
    TColor activeColor_ = clPurple;
    HMENU copyPopupMenu_;
};

void RegisterUrlLabel();

bool IsBlank(const std::string& text);

} // namespace varnelio
