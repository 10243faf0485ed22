// Drives the real program under Wine from outside, as a user would, and says what it saw:
//
//   window-probe.exe report   waits for the size report box, prints its caption and text, presses OK
//   window-probe.exe window   waits for the main window, prints its title and whether it is
//                             maximised, then closes it as its close box does
//   window-probe.exe restore  waits for the main window, restores it to its designed size and
//                             prints its client area's place on the screen: left top width height
//   window-probe.exe close    waits for the main window and closes it as its close box does
//   window-probe.exe refusal  waits for the box of a refused file, prints it and presses OK
//   window-probe.exe link FILE   prints the target of a shell link, read by the shell link object
//   window-probe.exe photo FILE WIDTH HEIGHT   writes a JPEG photo of that size (a gradient, through
//                             the program's own JPEG writer at quality 90)
//
// Exits 1 when what it waits for does not come within a minute.
#include "pipeline/WebExport.h"
#include "platform/core/windows/WideText.h"
#include "platform/win32/ShellLinks.h"
#include "tests/support/SyntheticImages.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

using varnelio::Utf8;

std::string TextOf(HWND window) {
    wchar_t text[4096] = L"";
    GetWindowTextW(window, text, 4096);
    return Utf8(text);
}

// The message box: the system's dialog class with the caption.
HWND WaitFor(const wchar_t* className, const wchar_t* caption) {
    for (int i = 0; i < 600; ++i) {
        if (HWND window = FindWindowW(className, caption); window != nullptr && IsWindowVisible(window)) {
            return window;
        }
        Sleep(100);
    }
    return nullptr;
}

int AnswerBox(const wchar_t* caption) {
    HWND box = WaitFor(L"#32770", caption);
    if (box == nullptr) {
        std::puts("no box");
        return 1;
    }
    // The box's text is its static control's, the one of identifier 0xFFFF.
    std::printf("%s\n%s\n", TextOf(box).c_str(), TextOf(GetDlgItem(box, 0xFFFF)).c_str());
    std::fflush(stdout);
    // Pressed until it goes: a box that is still being laid out may miss the first press.
    for (int i = 0; i < 100 && IsWindow(box); ++i) {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        Sleep(200);
    }
    return IsWindow(box) ? 1 : 0;
}

int Window() {
    HWND window = WaitFor(L"VarnelioWindow", L"Varnelio");
    if (window == nullptr) {
        std::puts("no window");
        return 1;
    }
    std::printf("%s\n%s\n", TextOf(window).c_str(), IsZoomed(window) ? "maximised" : "not maximised");
    std::fflush(stdout);
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

int Restore() {
    HWND window = WaitFor(L"VarnelioWindow", L"Varnelio");
    if (window == nullptr) {
        std::puts("no window");
        return 1;
    }
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    RECT client;
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    std::printf("%ld %ld %ld %ld\n", corner.x, corner.y, client.right, client.bottom);
    return 0;
}

int Close() {
    HWND window = WaitFor(L"VarnelioWindow", L"Varnelio");
    if (window == nullptr) {
        std::puts("no window");
        return 1;
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::wstring what = argv[1];
    if (what == L"report") {
        return AnswerBox(L"Information");
    }
    if (what == L"refusal") {
        return AnswerBox(L"Information");
    }
    if (what == L"window") {
        return Window();
    }
    if (what == L"restore") {
        return Restore();
    }
    if (what == L"close") {
        return Close();
    }
    if (what == L"link" && argc > 2) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        std::printf("%s\n", varnelio::ShellLinkTarget(Utf8(argv[2])).c_str());
        return 0;
    }
    if (what == L"photo" && argc > 4) {
        const auto width = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
        const auto height = static_cast<int>(std::wcstol(argv[4], nullptr, 10));
        varnelio::WriteJpegFile(varnelio::test::GradientBitmap(width, height), Utf8(argv[2]), 90);
        return 0;
    }
    return 2;
}
