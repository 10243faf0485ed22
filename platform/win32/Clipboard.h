#pragma once
// The system's clipboard as plain text (CF_UNICODETEXT, from which Windows gives CF_TEXT too).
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
