#pragma once
// The desktop's "open" action for an address or a file (xdg-open), through a presenter that a test
// can replace to see what was opened.
//
//   ShellOpen("https://varnelio.example.org");   // Exception when xdg-open is missing

#include "platform/qt/Seams.h"

#include <string>

namespace varnelio {

class TShellOpener {
public:
    virtual ~TShellOpener() = default;
    // The text as given: a web address, a file path or anything the desktop can open. Whether
    // the desktop could open it is not reported; an opener that cannot be started is, in French.
    virtual void Open(const std::string& text) = 0;
};

template <> TShellOpener& DefaultPresenter<TShellOpener>();

void ShellOpen(const std::string& text);

} // namespace varnelio
