/*
 * Starts the process-wide services, owns the forms and runs the message loop. Initialize comes
 * first, forms are then adopted, and Run shows the main one and dispatches messages until a quit
 * message. Terminate may come before or during Run: the stored flag and status cover the first
 * case, a posted quit message the second.
 */
#include "platform/win32/Application.h"

#include "platform/core/FloatingPointModes.h"
#include "platform/core/MessageDialogs.h"
#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

namespace varnelio {

TApplication* Application = nullptr;

TApplication::TApplication(int&, char**) {
    Application = this;
}

TApplication::~TApplication() {
    // The forms go first, while COM is still running and Application still points here.
    forms_.clear();
    if (comStarted_) {
        CoUninitialize();
    }
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {
    UseExactFloatingPointModes();
    // Only a successful start is balanced by CoUninitialize in the destructor.
    comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A length equal to the buffer size means the path was cut, so the buffer doubles, from
        // 260 to 520 and so on, until it fits. A failure returns 0 and leaves an empty path.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    exeName_ = Utf8(path);
    // The arguments as the system has them, in UTF-16: argv holds them in the code page.
    params_.clear();
    int count = 0;
    if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        // Argument 0 is the program itself, which ParamStr(0) answers from exeName_; ParamStr(1)
        // is therefore params_[0].
        for (int i = 1; i < count; ++i) {
            params_.push_back(Utf8(arguments[i]));
        }
        LocalFree(arguments);
    }
}

std::string TApplication::ParamStr(int index) const {
    if (index == 0) {
        return exeName_;
    }
    if (index < 0 || index > ParamCount()) {
        return {};
    }
    return params_[static_cast<std::size_t>(index - 1)];
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    // The first form adopted becomes the main form.
    if (mainForm_ == nullptr) {
        mainForm_ = form.get();
    }
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    if (terminated_) {
        return exitStatus_;
    }
    if (mainForm_ != nullptr) {
        mainForm_->Show();
    }
    running_ = true;
    MSG message;
    // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!FormKeyboardMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    running_ = false;
    return terminated_ ? exitStatus_ : static_cast<int>(message.wParam);
}

void TApplication::Terminate(int exitStatus) {
    terminated_ = true;
    exitStatus_ = exitStatus;
    // Before the loop runs, the flag alone is enough, as Run returns at once.
    if (running_) {
        PostQuitMessage(exitStatus);
    }
}

void TApplication::ShowException(const std::string& message) {
    Presenter<TMessageBoxPresenter>().Show({mtError, title_, ErrorBoxText(message)});
}

void ShowHandlerException(const std::string& message) noexcept {
    if (Application != nullptr) {
        try {
            Application->ShowException(message);
        } catch (...) {
            // A box that cannot be shown leaves the program going on all the same.
        }
    }
}

std::string ErrorBoxText(const std::string& message) {
    // The unsigned comparison lets a UTF-8 byte such as the last of "é" count as above the full
    // stop. "Échec" gains a stop; "Échec." and "Échec!" stay as they are.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        return message + ".";
    }
    return message;
}

} // namespace varnelio
