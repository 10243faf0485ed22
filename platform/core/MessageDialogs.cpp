/*
 * Builds a message box from a kind and a text, derives its caption from the kind and hands it to
 * the installed presenter, whose answer is returned. The button list and help context are not
 * passed on.
 */
#include "platform/core/MessageDialogs.h"

namespace varnelio {

std::string MessageDlgCaption(TMsgDlgType kind) {
    switch (kind) {
    case mtWarning:
        return "Avertissement";
    case mtError:
        return "Erreur";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirmation";
    case mtCustom:
        break;
    }
    // mtCustom ends here with an empty caption.
    return {};
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType kind, std::initializer_list<TMsgDlgBtn>, int) {
    return Presenter<TMessageBoxPresenter>().Show({kind, MessageDlgCaption(kind), text});
}

std::string DisplayLines(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The line feed after a carriage return is skipped, so "a\r\nb\rc" becomes "a\nb\nc", with
        // no blank line.
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    return lines;
}

} // namespace varnelio
