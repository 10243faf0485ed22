#pragma once
// A label that behaves like a link: blue, underlined, with the hand cursor (number 5 of the
// screen's cursor list, loaded from the program's "HAND" cursor). It shows ActiveColor while the
// left button is held on it; a click opens URL or, when URL is blank, the caption through the
// desktop's "open" action; its pop-up menu's "Copy" puts the caption on the clipboard.
//
//   auto* link = new TUrlLabel(panel);
//   link->setCaption("L'équipe Varnelio");
//   link->setURL("https://varnelio.example.org");
//
// Written against the framework layer alone, as the window is: the same code on every toolkit.

#include "platform/Framework.h"

#include <string>

namespace varnelio {

class TUrlLabel : public TLabel {
public:
    explicit TUrlLabel(TWinControl* owner = nullptr);
    ~TUrlLabel() override;

    const std::string& URL() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    TColor ActiveColor() const { return activeColor_; }
    void setActiveColor(TColor color) { activeColor_ = color; }

    TPopupMenu* CopyPopupMenu() const { return copyPopupMenu_; }
    TMenuItem* CopyMenuItem() const { return copyMenuItem_; }

protected:
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    // "Copy": the caption, not the address, goes on the clipboard.
    void CopyClick(TObject* Sender);

    std::string url_;
    TColor savedColor_;
    TColor activeColor_;
    TPopupMenu* copyPopupMenu_ = nullptr;
    TMenuItem* copyMenuItem_ = nullptr;
};

// Lets window descriptions name the class "TUrlLabel" (its URL among its settings).
void RegisterUrlLabel();

// Blank text: nothing left once characters of code 32 and below are taken off both ends.
bool IsBlank(const std::string& text);

} // namespace varnelio
