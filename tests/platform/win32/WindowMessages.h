#pragma once
// The window messages a user's presses, keys and drops send a program's windows, sent here by a
// test to the real windows of the framework's controls, on the test's own thread.
//
//   Press(*form.Button2);                   // as a click on the button does
//   PressKey(form.TrackBar2->Handle(), VK_NEXT);
//   DropFiles(form, {photo});               // as Explorer drops them

#include "platform/win32/TButton.h"
#include "platform/win32/TForm.h"

#include <windows.h>

#include <string>
#include <vector>

namespace varnelio::test {

// Handles every message waiting for this thread's windows (a quit message is dropped: the test is
// the message loop).
void ProcessMessages();
// BM_CLICK: the button's own press and release, then its parent is told.
void Press(const TButton& button);
// A key pressed and released on the window, as the message loop hands it over: the form's
// keyboard handling (Tab, Return) first, then the window itself.
void PressKey(HWND window, UINT key);
// The left button pressed at (x, y) of the window and released at another place of it.
void LeftPress(HWND window, int x, int y);
void LeftRelease(HWND window, int x, int y);
// WM_DROPFILES with the files as Explorer gives them, then what the form does once the drop is
// over.
void DropFiles(TForm& form, const std::vector<std::string>& files);
// The window's text, as the system holds it.
std::string TextOf(HWND window);
// The window's place in its parent's client area.
RECT PlaceInParent(HWND window);
template <class T> BOOL CALLBACK FindShownWindow(HWND window, LPARAM found) {
    auto* shown = dynamic_cast<T*>(TControl::OfHandle(window));
    if (shown != nullptr && IsWindowVisible(window)) {
        *reinterpret_cast<T**>(found) = shown;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of this thread whose control is of the class, or nullptr.
template <class T> T* ShownWindowOf() {
    T* found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShownWindow<T>, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace varnelio::test
