#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace varnelio {

namespace {

class DesktopOpener : public TShellOpener {
public:
    void Open(const std::string& text) override {
        // fromUserInput takes web addresses with or without a scheme as well as file paths.
        QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(text)));
    }
};

} // namespace

template <> TShellOpener& DefaultPresenter<TShellOpener>() {
    static DesktopOpener opener;
    return opener;
}

void ShellOpen(const std::string& text) {
    Presenter<TShellOpener>().Open(text);
}

} // namespace varnelio
