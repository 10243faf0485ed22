/*
 * Plays a user's actions on real windows and reads back their text and places. Press, PressKey and
 * DropFiles end with ProcessMessages, so that messages posted by the handlers are dealt with
 * before the test looks. LeftPress and LeftRelease only send, which lets a test act between the
 * two.
 */
#include "tests/platform/win32/WindowMessages.h"

#include "platform/core/windows/WideText.h"

#include <shlobj.h>

#include <cstring>

namespace varnelio::test {

void ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void Press(const TButton& button) {
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
    ProcessMessages();
}

void PressKey(HWND window, UINT key) {
    for (const UINT kind : {WM_KEYDOWN, WM_KEYUP}) {
        // A press's repeat count of 1; a release's previous-state and transition bits set too.
        const auto keyData = static_cast<LPARAM>(kind == WM_KEYDOWN ? 0x00000001u : 0xC0000001u);
        MSG message{window, kind, key, keyData, GetTickCount(), {}};
        if (!FormKeyboardMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    ProcessMessages();
}

void LeftPress(HWND window, int x, int y) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void LeftRelease(HWND window, int x, int y) {
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void DropFiles(TForm& form, const std::vector<std::string>& files) {
    // Each name ends with a null and one more ends the list: "a" and "bc" take 6 characters.
    std::wstring names;
    for (const std::string& file : files) {
        names += Wide(file) + L'\0';
    }
    names += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND also zeroes the block, so the DROPFILES fields not set below are 0.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // The form lets the memory go (DragFinish).
    SendMessageW(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    ProcessMessages();
}

std::string TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // GetWindowTextLengthW may report more than the true length, so the text is cut to the count
    // really copied.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

RECT PlaceInParent(HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    // The rectangle is converted from screen coordinates as two points, its top left and bottom
    // right corners.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

} // namespace varnelio::test
