#pragma once
// The framework's base object and its plain event: a handler given the object that raised it.
// Every event runs through Guarded: an exception that leaves the handler is shown in the
// application's default error box and the program goes on. The wait cursor a failed step left on
// is taken off first, so the box and the window are usable again.
//
//   Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
//   Notify(OnClick, this);                            // how a control raises it

#include "platform/core/Exceptions.h"
#include "platform/qt/Screen.h"

#include <QObject>

class QWidget;

#include <exception>
#include <functional>
#include <new>
#include <string>

namespace varnelio {

using TObject = QObject;
// What a control is made in: its parent window.
using TWinControl = QWidget;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// The application's default error box (TApplication::ShowException).
void ShowHandlerException(const std::string& message) noexcept;

template <class Handler> void Guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // An allocation that failed is told as what it is, in French.
        Screen->setCursor(crDefault);
        ShowHandlerException(EOutOfMemory().Message());
    } catch (const std::exception& error) {
        Screen->setCursor(crDefault);
        ShowHandlerException(error.what());
    } catch (...) {
        Screen->setCursor(crDefault);
        ShowHandlerException("Exception inconnue");
    }
}

// Runs the handler, when one is set, for sender.
inline void Notify(const TNotifyEvent& event, TObject* sender) noexcept {
    if (event) {
        Guarded([&] { event(sender); });
    }
}

} // namespace varnelio
