#pragma once
// The system's clipboard as plain text.
//
//   Clipboard()->setAsText(label->Caption());

#include <string>

namespace varnelio {

class TClipboard {
public:
    std::string AsText() const;
    // Replaces what the clipboard holds.
    void setAsText(const std::string& text);
};

TClipboard* Clipboard();

} // namespace varnelio
