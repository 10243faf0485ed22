/*
 * Supplies the Windows opener behind the shell-opening interface, handing the text to
 * ShellExecuteW and turning failure into an Exception.
 */
#include "platform/win32/Shell.h"

#include "platform/core/Exceptions.h"
#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <shellapi.h>

namespace varnelio {

namespace {

class ShellExecuteOpener : public TShellOpener {
public:
    void Open(const std::string& text) override {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(GetActiveWindow(), L"open", Wide(text).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // ShellExecuteW reports success as a value above 32; 2, for example, means the file was
        // not found.
        if (result <= 32) {
            throw Exception("Impossible d'ouvrir " + text + " : " + SystemMessage(GetLastError()));
        }
    }
};

} // namespace

template <> TShellOpener& DefaultPresenter<TShellOpener>() {
    // One opener, made on first use, serves each later call.
    static ShellExecuteOpener opener;
    return opener;
}

} // namespace varnelio
