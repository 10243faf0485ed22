/*
 * Copies text between UTF-8 strings and the clipboard's UTF-16 form, opening and closing the
 * clipboard within each call. When it cannot be opened, reading gives an empty string and writing
 * changes nothing.
 */
#include "platform/win32/Clipboard.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <cstring>

namespace varnelio {

std::string TClipboard::AsText() const {
    std::string text;
    if (OpenClipboard(nullptr) == FALSE) {
        return text;
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = Utf8(wide);
            // The handle still belongs to the clipboard, so it is unlocked but not freed.
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void TClipboard::setAsText(const std::string& text) {
    const std::wstring wide = Wide(text);
    if (OpenClipboard(nullptr) == FALSE) {
        return;
    }
    EmptyClipboard();
    // One more character for the terminating null that CF_UNICODETEXT requires.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
        GlobalUnlock(memory);
        // Once accepted, the memory belongs to the system; it is freed here only when refused.
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

} // namespace varnelio
