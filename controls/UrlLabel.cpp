/*
 * Makes a text label act as a link, with a menu for copying its caption. The constructor sets the
 * look and builds the menu, a press and its release swap the font colour by way of savedColor_,
 * and a click chooses between address and caption. Registration lets a window description fill in
 * the label's settings, then its address.
 */
#include "controls/UrlLabel.h"

#include <algorithm>

namespace varnelio {

namespace {

constexpr TCursor crUrlHand = 5;

} // namespace

TUrlLabel::TUrlLabel(TWinControl* owner) : TLabel(owner), savedColor_(clBlue), activeColor_(clPurple) {
    // Every label loads the cursor again, so the last one created decides what number 5 is.
    Screen->setCursors(crUrlHand, LoadCursorResource("HAND"));
    setCursor(Screen->Cursors(crUrlHand));
    setFontColor(clBlue);
    setUnderlined(true);

    copyPopupMenu_ = new TPopupMenu(this);
    copyMenuItem_ = new TMenuItem(copyPopupMenu_);
    copyMenuItem_->setCaption("Copy");
    copyMenuItem_->OnClick = [this](TObject* Sender) { CopyClick(Sender); };
    copyPopupMenu_->Add(copyMenuItem_);
    setPopupMenu(copyPopupMenu_);
}

TUrlLabel::~TUrlLabel() {
    // Detached first, so that the label never refers to a deleted menu.
    setPopupMenu(nullptr);
    delete copyPopupMenu_;
}

void TUrlLabel::Click() {
    TLabel::Click();
    // An address of spaces alone counts as blank and gives way to the caption; when both are
    // blank, nothing is opened.
    const std::string chosen = IsBlank(url_) ? Caption() : url_;
    if (!IsBlank(chosen)) {
        // Click comes from the mouse, outside any handler's guard: a failed opening is shown in
        // the error box here.
        Guarded([&chosen] { ShellOpen(chosen); });
    }
}

void TUrlLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        // Taken at each press rather than once, so a font colour set since construction comes back
        // on release.
        savedColor_ = FontColor();
        setFontColor(activeColor_);
    }
    TLabel::MouseDown(button, shift, x, y);
}

void TUrlLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        setFontColor(savedColor_);
    }
    TLabel::MouseUp(button, shift, x, y);
}

void TUrlLabel::CopyClick(TObject*) {
    Clipboard()->setAsText(Caption());
}

void RegisterUrlLabel() {
    RegisterControlClassOf<TUrlLabel>("TUrlLabel",
                                      [](TUrlLabel& link, const TControlDescription& description) {
                                          LoadLabel(link, description);
                                          link.setURL(description.Address);
                                      });
}

bool IsBlank(const std::string& text) {
    // Empty text is blank too. The cast keeps UTF-8 bytes above 127, negative where char is
    // signed, from passing as 32 or less.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace varnelio
