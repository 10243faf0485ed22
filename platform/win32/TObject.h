#pragma once
// The framework's base object and its plain event: a handler given the object that raised it.
// Every event runs through Guarded: an exception that leaves the handler is shown in the
// application's default error box and the program goes on, the wait cursor taken off first.
//
//   Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };

#include "platform/core/Exceptions.h"
#include "platform/win32/Screen.h"

#include <exception>
#include <functional>
#include <new>
#include <string>

namespace varnelio {

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TControl;
// What a control is made in: its parent window.
using TWinControl = TControl;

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

inline void Notify(const TNotifyEvent& event, TObject* sender) noexcept {
    if (event) {
        Guarded([&] { event(sender); });
    }
}

} // namespace varnelio
