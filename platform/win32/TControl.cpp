#include "platform/win32/TControl.h"

#include "platform/core/windows/WideText.h"

#include <commctrl.h>

#include <cmath>
#include <map>
#include <tuple>

namespace varnelio {

namespace {

const TFontDescription DefaultFont{"MS Sans Serif", 8};

} // namespace

// The messages of the program's own windows.
LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* control = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        control->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    TControl* control = TControl::OfHandle(window);
    return control != nullptr ? control->WindowProc(message, wParam, lParam)
                              : DefWindowProcW(window, message, wParam, lParam);
}

// What every control's window hears before its class: its cursor and the screen's override.
LRESULT CALLBACK ChildMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    auto* control = reinterpret_cast<TControl*>(data);
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        if (TCursorHandle cursor = Screen->Override() != nullptr ? Screen->Override() : control->cursor_) {
            SetCursor(static_cast<HCURSOR>(cursor));
            return TRUE;
        }
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, ChildMessages, 0);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TControl::TControl(TControl* parent) : parent_(parent) {
    if (parent != nullptr) {
        parent->children_.emplace_back(this);
    }
}

TControl::~TControl() {
    children_.clear(); // their windows first
    if (handle_ != nullptr) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

const wchar_t* TControl::OwnClass() {
    static const wchar_t* name = [] {
        WNDCLASSEXW own{};
        own.cbSize = sizeof own;
        own.style = CS_DBLCLKS;
        own.lpfnWndProc = OwnWindowProc;
        own.hInstance = GetModuleHandleW(nullptr);
        own.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        own.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        own.hIcon = LoadIconW(own.hInstance, L"MAINICON");
        own.lpszClassName = L"VarnelioWindow";
        RegisterClassExW(&own);
        return L"VarnelioWindow";
    }();
    return name;
}

TControl* TControl::OfHandle(HWND window) {
    return window != nullptr ? reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA))
                             : nullptr;
}

void TControl::MakeWindow(const wchar_t* className, DWORD style, DWORD exStyle, const std::string& text) {
    const bool own = className == OwnClass();
    HWND parentWindow = parent_ != nullptr ? parent_->Handle() : nullptr;
    if (parentWindow != nullptr) {
        style |= WS_CHILD | WS_CLIPSIBLINGS;
    }
    HWND window = CreateWindowExW(exStyle, className, Wide(text).c_str(), style, bounds_.Left, bounds_.Top,
                                  bounds_.Width, bounds_.Height, parentWindow, nullptr,
                                  GetModuleHandleW(nullptr), own ? this : nullptr);
    if (!own) {
        handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    SetWindowSubclass(window, ChildMessages, 0, reinterpret_cast<DWORD_PTR>(this));
    ApplyFont();
}

LRESULT TControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (TControl* child = OfHandle(reinterpret_cast<HWND>(lParam))) {
            child->Command(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (TControl* child = OfHandle(reinterpret_cast<HWND>(lParam))) {
            child->Scrolled();
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
        if (TControl* child = OfHandle(reinterpret_cast<HWND>(lParam))) {
            if (HBRUSH brush = child->StaticColours(reinterpret_cast<HDC>(wParam))) {
                return reinterpret_cast<LRESULT>(brush);
            }
        }
        break;
    case WM_SIZE:
        AlignControls();
        break;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = {left, top, width, height};
    if (handle_ != nullptr && parent_ != nullptr) {
        MoveWindow(handle_, left, top, width, height, TRUE);
        parent_->ChildMoved(*this);
    }
}

void TControl::setVisible(bool visible) {
    visible_ = visible;
    if (handle_ != nullptr && parent_ != nullptr) {
        ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    }
    if (parent_ != nullptr) {
        parent_->AlignControls();
    }
}

const TFontDescription& TControl::Font() const {
    if (font_) {
        return *font_;
    }
    return parent_ != nullptr ? parent_->Font() : DefaultFont;
}

void TControl::setFont(const TFontDescription& font) {
    font_ = std::make_unique<TFontDescription>(font);
    ApplyFont();
    for (auto& child : children_) {
        if (!child->font_) {
            child->ApplyFont();
        }
    }
}

HFONT TControl::FontHandle() const {
    return FontFor(Font());
}

void TControl::ApplyFont() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
        FontChanged();
    }
}

RECT TControl::ClientRoom() const {
    RECT room{0, 0, bounds_.Width, bounds_.Height};
    if (handle_ != nullptr) {
        GetClientRect(handle_, &room);
    }
    return room;
}

void TControl::AlignControls() {
    RECT room = ClientRoom();
    for (const TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (auto& child : children_) {
            if (child->align_ != kind || !child->visible_) {
                continue;
            }
            const int width = room.right - room.left;
            const int height = room.bottom - room.top;
            switch (kind) {
            case alTop:
                child->SetBounds(room.left, room.top, width, child->Height());
                room.top += child->Height();
                break;
            case alBottom:
                child->SetBounds(room.left, room.bottom - child->Height(), width, child->Height());
                room.bottom -= child->Height();
                break;
            case alLeft:
                child->SetBounds(room.left, room.top, child->Width(), height);
                room.left += child->Width();
                break;
            case alRight:
                child->SetBounds(room.right - child->Width(), room.top, child->Width(), height);
                room.right -= child->Width();
                break;
            case alClient:
                child->SetBounds(room.left, room.top, width, height);
                break;
            case alNone:
                break;
            }
        }
    }
    for (auto& child : children_) {
        child->AlignControls();
    }
}

TControl* TControl::Find(const std::string& name) {
    for (auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
        if (TControl* found = child->Find(name)) {
            return found;
        }
    }
    return nullptr;
}

HFONT FontFor(const TFontDescription& font) {
    static std::map<std::tuple<std::string, int, bool, bool>, HFONT> made;
    const auto key = std::make_tuple(font.Name, font.Size, font.Bold, font.Underline);
    auto found = made.find(key);
    if (found == made.end()) {
        // Points at the 96 pixels per inch the window was designed at.
        const int pixels = static_cast<int>(std::lround(font.Size * 96.0 / 72.0));
        HFONT handle = CreateFontW(-pixels, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, font.Underline,
                                   FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(font.Name).c_str());
        found = made.emplace(key, handle).first;
    }
    return found->second;
}

} // namespace varnelio
