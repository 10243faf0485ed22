#pragma once
// The desktop's "open" action for an address or a file, through a presenter that a test can
// replace to see what was opened.
//
//   ShellOpen("https://varnelio.example.org");

#include "Seams.h"

#include <string>

namespace varnelio {

class TShellOpener {
public:
    virtual ~TShellOpener() = default;
    // The text as given: a web address, a file path or anything the desktop can open. Whether
    // the desktop could open it is not reported.
    virtual void Open(const std::string& text) = 0;
};

template <> TShellOpener& DefaultPresenter<TShellOpener>();

void ShellOpen(const std::string& text);

} // namespace varnelio
