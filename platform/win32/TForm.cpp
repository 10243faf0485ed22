#include "platform/win32/TForm.h"

#include "platform/core/windows/WideText.h"
#include "platform/win32/FormBuilder.h"
#include "platform/win32/TButton.h"

#include <shellapi.h>

namespace varnelio {

namespace {

constexpr UINT DropOver = WM_APP + 1;

std::vector<std::string> DroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        files.push_back(Utf8(name));
    }
    return files;
}

} // namespace

TForm::TForm() : TControl(nullptr) {
    MakeWindow(OwnClass(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
}

std::string TForm::Caption() const {
    return WindowText(Handle());
}

void TForm::setCaption(const std::string& caption) {
    SetWindowTextW(Handle(), Wide(caption).c_str());
}

int TForm::ClientHeight() const {
    RECT client;
    GetClientRect(Handle(), &client);
    return client.bottom;
}

int TForm::ClientWidth() const {
    RECT client;
    GetClientRect(Handle(), &client);
    return client.right;
}

void TForm::setClientSize(int width, int height) {
    RECT outside{0, 0, width, height};
    AdjustWindowRectEx(&outside, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
    SetWindowPos(Handle(), nullptr, 0, 0, outside.right - outside.left, outside.bottom - outside.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Build(const TFormDescription& description) {
    BuildForm(*this, description);
    setClientSize(description.ClientBounds.Width, description.ClientBounds.Height);
    setPosition(description.Position);
    setWindowState(description.WindowState);
    setAcceptFiles(description.AcceptFiles);
}

void TForm::DoCreate() {
    AlignControls();
    Notify(OnCreate, this);
}

void TForm::Show() {
    if (!shown_) {
        shown_ = true;
        Notify(OnShow, this);
    }
    if (position_ == poScreenCenter) {
        RECT room;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &room, 0);
        RECT outside;
        GetWindowRect(Handle(), &outside);
        const int width = outside.right - outside.left;
        const int height = outside.bottom - outside.top;
        SetWindowPos(Handle(), nullptr, room.left + (room.right - room.left - width) / 2,
                     room.top + (room.bottom - room.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    switch (windowState_) {
    case wsMaximized:
        ShowWindow(Handle(), SW_SHOWMAXIMIZED);
        break;
    case wsMinimized:
        ShowWindow(Handle(), SW_SHOWMINIMIZED);
        break;
    case wsNormal:
        ShowWindow(Handle(), SW_SHOWNORMAL);
        break;
    }
    UpdateWindow(Handle());
}

void TForm::Close() {
    SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

bool TForm::Showing() const {
    return IsWindowVisible(Handle()) != FALSE;
}

void TForm::setAcceptFiles(bool accept) {
    acceptFiles_ = accept;
    DragAcceptFiles(Handle(), accept ? TRUE : FALSE);
}

void TForm::DropFiles(const std::vector<std::string>&) {}

bool TForm::TakesFiles(const std::vector<std::string>&) const {
    return true;
}

LRESULT TForm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        AlignControls();
        Notify(OnResize, this);
        return 0;
    case WM_CLOSE:
        Notify(OnClose, this);
        ShowWindow(Handle(), SW_HIDE);
        shown_ = false;
        PostQuitMessage(0);
        return 0;
    case WM_DROPFILES: {
        auto* drop = reinterpret_cast<HDROP>(wParam);
        std::vector<std::string> files = DroppedFiles(drop);
        DragFinish(drop);
        // Explorer waits for this message's answer: the files are opened once it has it.
        if (!files.empty() && TakesFiles(files) && IsWindowEnabled(Handle())) {
            dropped_ = std::move(files);
            PostMessageW(Handle(), DropOver, 0, 0);
        }
        return 0;
    }
    case DropOver: {
        const std::vector<std::string> files = std::move(dropped_);
        dropped_.clear();
        Guarded([&] { DropFiles(files); });
        return 0;
    }
    case WM_COMMAND:
        // Return in a form presses the focused button.
        if (LOWORD(wParam) == IDOK && lParam == 0) {
            if (auto* button = dynamic_cast<TButton*>(OfHandle(GetFocus()))) {
                button->Click();
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

bool FormKeyboardMessage(MSG& message) {
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (top == nullptr || dynamic_cast<TForm*>(TControl::OfHandle(top)) == nullptr) {
        return false;
    }
    return IsDialogMessageW(top, &message) != FALSE;
}

} // namespace varnelio
