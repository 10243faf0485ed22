#include "platform/win32/TButton.h"

#include "platform/core/windows/WideText.h"

namespace varnelio {

TButton::TButton(TControl* parent) : TControl(parent) {
    MakeWindow(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0);
}

std::string TButton::Caption() const {
    return WindowText(Handle());
}

void TButton::setCaption(const std::string& caption) {
    SetWindowTextW(Handle(), Wide(caption).c_str());
}

void TButton::Click() {
    Notify(OnClick, this);
}

void TButton::Command(WORD code) {
    if (code == BN_CLICKED) {
        Click();
    }
}

std::string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

} // namespace varnelio
