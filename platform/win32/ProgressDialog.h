#pragma once
// A progress dialog over a window, modal to it: a line of text, a bar and a cancel button, while
// work runs on a thread of its own and the window's messages go on (it repaints). The cancel
// button, Escape and the close box only raise OnCancel, once, and grey the button: the dialog
// stays until the work has returned. The work's thread computes with the x87's 64-bit precision.
//
//   TProgressDialog dialog(*Form1, "Recherche des photos...", "Annuler");
//   dialog.OnCancel = [&](TObject*) { stop = true; };
//   dialog.Run([&] { ...; dialog.Queue([&] { dialog.setPosition(1); }); ... });

#include "platform/win32/TControl.h"

#include <functional>
#include <string>

namespace varnelio {

class TButton;
class TForm;
class TLabel;

class TProgressDialog : public TControl {
public:
    TProgressDialog(TForm& owner, const std::string& text, const std::string& cancelCaption);

    void setText(const std::string& text);
    void setMax(int max);
    void setPosition(int position);

    TNotifyEvent OnCancel;

    void Run(const std::function<void()>& work);
    // From any thread: runs update on the dialog's thread, after those queued before it.
    void Queue(std::function<void()> update);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Cancelling();

    TForm& owner_;
    TLabel* label_;
    HWND bar_;
    TButton* cancel_;
    bool cancelled_ = false;
    bool done_ = false;
};

} // namespace varnelio
