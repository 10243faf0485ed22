#pragma once
// The shell's "open" action for an address or a file (ShellExecuteW), through a presenter that a
// test can replace to see what was opened.
//
//   ShellOpen("https://varnelio.example.org");

#include "platform/core/Seams.h"

#include <string>

namespace varnelio {

class TShellOpener {
public:
    virtual ~TShellOpener() = default;
    virtual void Open(const std::string& text) = 0;
};

template <> TShellOpener& DefaultPresenter<TShellOpener>();

void ShellOpen(const std::string& text);

} // namespace varnelio
