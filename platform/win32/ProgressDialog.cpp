/*
 * Shows a progress window and keeps its messages flowing while work runs on a second thread. Run
 * starts the thread and loops over messages until WorkDone sets done_, so it must be called on the
 * thread that made the dialog. The work changes the dialog through Queue, which posts each update
 * to WindowProc. done_ and cancelled_ are touched on the dialog's thread only and need no lock.
 * Neither is reset, so a dialog object serves one Run.
 */
#include "platform/win32/ProgressDialog.h"

#include "platform/core/FloatingPointModes.h"
#include "platform/core/windows/WideText.h"
#include "platform/win32/Application.h"
#include "platform/win32/TButton.h"
#include "platform/win32/TLabel.h"

#include <commctrl.h>

#include <memory>
#include <thread>

namespace varnelio {

namespace {

constexpr UINT QueuedUpdate = WM_APP + 2;
constexpr UINT WorkDone = WM_APP + 3;
constexpr int DialogWidth = 360;
constexpr int DialogHeight = 110;

} // namespace

TProgressDialog::TProgressDialog(TForm& owner, const std::string& text, const std::string& cancelCaption)
    : TControl(nullptr), owner_(owner) {
    MakeWindow(OwnClass(), WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
               Application->Title());
    // Makes the form the owner of this window, which keeps the dialog above it.
    SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner.Handle()));
    setFont(owner.Font());
    RECT outside{0, 0, DialogWidth, DialogHeight};
    // Grows the inner size by caption and borders, so the child positions below can count on 360
    // by 110.
    AdjustWindowRectEx(&outside, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
    RECT over;
    GetWindowRect(owner.Handle(), &over);
    const int width = outside.right - outside.left;
    const int height = outside.bottom - outside.top;
    // Centred over the owner: an owner from 100 to 900 and a width of 376 give a left edge of 100
    // + (800 - 376) / 2 = 312.
    SetWindowPos(Handle(), nullptr, over.left + (over.right - over.left - width) / 2,
                 over.top + (over.bottom - over.top - height) / 2, width, height, SWP_NOZORDER);

    label_ = new TLabel(this);
    label_->setAutoSize(false);
    label_->SetBounds(12, 12, DialogWidth - 24, 16);
    label_->setCaption(text);
    bar_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 12, 36, DialogWidth - 24, 18,
                           Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(bar_, PBM_SETMARQUEE, TRUE, 30);
    SetWindowLongPtrW(bar_, GWL_STYLE, GetWindowLongPtrW(bar_, GWL_STYLE) | PBS_MARQUEE);
    cancel_ = new TButton(this);
    cancel_->SetBounds(DialogWidth - 12 - 90, 68, 90, 25);
    cancel_->setCaption(cancelCaption);
    cancel_->OnClick = [this](TObject*) { Cancelling(); };
}

void TProgressDialog::setText(const std::string& text) {
    label_->setCaption(text);
}

void TProgressDialog::setMax(int max) {
    SetWindowLongPtrW(bar_, GWL_STYLE, GetWindowLongPtrW(bar_, GWL_STYLE) & ~PBS_MARQUEE);
    SendMessageW(bar_, PBM_SETMARQUEE, FALSE, 0);
    SendMessageW(bar_, PBM_SETRANGE32, 0, max);
}

void TProgressDialog::setPosition(int position) {
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TProgressDialog::Run(const std::function<void()>& work) {
    EnableWindow(owner_.Handle(), FALSE);
    ShowWindow(Handle(), SW_SHOW);
    SetFocus(cancel_->Handle());
    HWND window = Handle();
    std::thread worker([&work, window] {
        // Floating-point modes belong to a thread, so the new one has to set its own.
        UseExactFloatingPointModes();
        // An exception must not leave work: escaping a std::thread ends the program.
        work();
        // Posted after everything the work itself queued, so those updates run before the loop
        // ends.
        PostMessageW(window, WorkDone, 0, 0);
    });
    MSG message;
    while (!done_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Gives Tab, Enter and Escape their dialog meaning, as this is not a system dialog box.
        if (IsDialogMessageW(Handle(), &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    worker.join();
    // The owner is enabled before the dialog hides; otherwise the system would activate some other
    // window.
    EnableWindow(owner_.Handle(), TRUE);
    ShowWindow(Handle(), SW_HIDE);
    SetForegroundWindow(owner_.Handle());
}

void TProgressDialog::Queue(std::function<void()> update) {
    // The heap copy travels in the message and WindowProc frees it; when posting fails it is freed
    // here.
    auto* posted = new std::function<void()>(std::move(update));
    if (PostMessageW(Handle(), QueuedUpdate, 0, reinterpret_cast<LPARAM>(posted)) == FALSE) {
        delete posted;
    }
}

void TProgressDialog::Cancelling() {
    // Escape and the close box still arrive after the button is greyed, so the flag keeps OnCancel
    // to one call.
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    EnableWindow(cancel_->Handle(), FALSE);
    Notify(OnCancel, this);
}

LRESULT TProgressDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case QueuedUpdate: {
        std::unique_ptr<std::function<void()>> update(reinterpret_cast<std::function<void()>*>(lParam));
        Guarded([&] { (*update)(); });
        return 0;
    }
    case WorkDone:
        done_ = true;
        return 0;
    case WM_CLOSE:
        Cancelling();
        return 0;
    case WM_COMMAND:
        // Escape comes from IsDialogMessageW as IDCANCEL with no control handle; a button's own
        // command carries its handle and goes on to the base class.
        if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
            Cancelling();
            return 0;
        }
        break;
    default:
        break;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

} // namespace varnelio
