#pragma once
// Every event handler runs through this guard: an exception that leaves the handler is shown in
// the application's default error box and the program goes on. The wait cursor a failed step
// left on is taken off first, so the box and the window are usable again.
//
//   void TForm1::Button1Click() { Guarded([this] { Button1Click(this); }); }

#include "platform/qt/Application.h"
#include "platform/qt/Screen.h"

#include <exception>

namespace varnelio {

template <class Handler> void Guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        Screen->setCursor(crDefault);
        Application->ShowException(error.what());
    } catch (...) {
        Screen->setCursor(crDefault);
        Application->ShowException("Exception inconnue");
    }
}

} // namespace varnelio
