#include "platform/qt/Shell.h"

#include "platform/core/Exceptions.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace varnelio {

namespace {

// The freedesktop opener, which hands a web address to the user's browser and a file to its
// program, whatever the desktop.
class DesktopOpener : public TShellOpener {
public:
    void Open(const std::string& text) override {
        // fromUserInput takes web addresses with or without a scheme as well as file paths.
        const QUrl url = QUrl::fromUserInput(QString::fromStdString(text));
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            throw Exception("Impossible d'ouvrir " + text +
                            " : le programme xdg-open est introuvable (paquet xdg-utils)");
        }
        if (!QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)})) {
            throw Exception("Impossible d'ouvrir " + text + " : le programme xdg-open n'a pas pu être lancé");
        }
    }
};

} // namespace

template <> TShellOpener& DefaultPresenter<TShellOpener>() {
    static DesktopOpener opener;
    return opener;
}

} // namespace varnelio
