#pragma once
// The desktop's "open" action for an address or a file, through a presenter: each toolkit's
// default hands the text to its system's opener; a test installs its own to see what was opened.
//
//   ShellOpen("https://varnelio.example.org");

#include "platform/core/Seams.h"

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

inline void ShellOpen(const std::string& text) {
    Presenter<TShellOpener>().Open(text);
}

} // namespace varnelio
