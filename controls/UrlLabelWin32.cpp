/*
 * Builds the link label directly on Win32 menus and the Win32 clipboard. The label owns its menu
 * handle from construction to destruction; a chosen item comes back through MenuChosen, which
 * hands it to CopyClick, also callable from outside. Clicks and colour changes go through the base
 * label's handlers as well.
 */
#include "controls/UrlLabelWin32.h"

#include "platform/core/windows/WideText.h"
#include "platform/win32/FormBuilder.h"
#include "platform/win32/Screen.h"
#include "platform/win32/Shell.h"

#include <algorithm>
#include <cstring>

namespace varnelio {

namespace {

constexpr TCursor crUrlHand = 5;
// Ties the menu entry added in the constructor to the test in MenuChosen; the two must agree.
constexpr UINT CopyItem = 1;

} // namespace

TUrlLabel::TUrlLabel(TControl* owner) : TLabel(owner), copyPopupMenu_(CreatePopupMenu()) {
    Screen->setCursors(crUrlHand, LoadCursorResource("HAND"));
    setCursor(Screen->Cursors(crUrlHand));
    setFontColor(clBlue);
    // The current font is copied and changed in one field, so its other settings stay as they
    // were.
    TFontDescription underlined = Font();
    underlined.Underline = true;
    setFont(underlined);
    AppendMenuW(copyPopupMenu_, MF_STRING, CopyItem, L"Copy");
    setPopupMenu(copyPopupMenu_);
}

TUrlLabel::~TUrlLabel() {
    // The label lets go of the handle before the menu behind it is destroyed.
    setPopupMenu(nullptr);
    DestroyMenu(copyPopupMenu_);
}

void TUrlLabel::Click() {
    TLabel::Click();
    const std::string chosen = IsBlank(url_) ? Caption() : url_;
    if (!IsBlank(chosen)) {
        Guarded([&chosen] { ShellOpen(chosen); });
    }
}

void TUrlLabel::MouseDown(TMouseButton button, int x, int y) {
    if (button == mbLeft) {
        savedColor_ = FontColor();
        setFontColor(activeColor_);
    }
    TLabel::MouseDown(button, x, y);
}

void TUrlLabel::MouseUp(TMouseButton button, int x, int y) {
    if (button == mbLeft) {
        setFontColor(savedColor_);
    }
    TLabel::MouseUp(button, x, y);
}

void TUrlLabel::MenuChosen(UINT item) {
    if (item == CopyItem) {
        CopyClick();
    }
}

void TUrlLabel::CopyClick() {
    const std::wstring text = Wide(Caption());
    // Opening fails while another window has the clipboard open; the copy is then dropped and the
    // old contents stay.
    if (OpenClipboard(Handle()) == FALSE) {
        return;
    }
    EmptyClipboard();
    // CF_UNICODETEXT needs the closing NUL, hence the extra character: "Copy" takes (4 + 1) * 2 =
    // 10 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once accepted, the memory belongs to the system and must not be freed here; only a
        // refusal leaves it ours.
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            GlobalFree(memory);
        }
    }
    // Reached even when the allocation or the hand-over fails, since an open clipboard would block
    // other programs.
    CloseClipboard();
}

void RegisterUrlLabel() {
    RegisterControlClass("TUrlLabel", {[](TControl* parent) -> TControl* { return new TUrlLabel(parent); },
                                       [](TControl& label, const TControlDescription& description) {
                                           // The cast holds because the creator registered beside
                                           // it makes a TUrlLabel.
                                           auto& link = static_cast<TUrlLabel&>(label);
                                           LoadLabel(link, description);
                                           link.setURL(description.Address);
                                       }});
}

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace varnelio
