/*
 * Supplies the presenter used by default for message boxes: it converts the text, shows a system
 * box with an OK button and waits until it is closed.
 */
#include "platform/win32/Dialogs.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

namespace varnelio {

namespace {

class SystemMessageBoxes : public TMessageBoxPresenter {
public:
    TModalResult Show(const TMessageBox& box) override {
        std::string text;
        // Each "\n" becomes "\r\n", so "a\nb" goes out as "a\r\nb".
        for (const char c : DisplayLines(box.Text)) {
            text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        MessageBoxW(GetActiveWindow(), Wide(text).c_str(), Wide(box.Caption).c_str(),
                    MB_OK | MB_TASKMODAL | IconOf(box.Kind));
        // OK is the sole button, so the result is the same however the box is closed.
        return mrOk;
    }

private:
    static UINT IconOf(TMsgDlgType kind) {
        switch (kind) {
        case mtWarning:
            return MB_ICONWARNING;
        case mtError:
            return MB_ICONERROR;
        case mtInformation:
            return MB_ICONINFORMATION;
        case mtConfirmation:
            return MB_ICONQUESTION;
        case mtCustom:
            break;
        }
        // No icon flag: an mtCustom box shows its text alone.
        return 0;
    }
};

} // namespace

template <> TMessageBoxPresenter& DefaultPresenter<TMessageBoxPresenter>() {
    static SystemMessageBoxes presenter;
    return presenter;
}

} // namespace varnelio
