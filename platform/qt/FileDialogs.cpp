#include "platform/qt/FileDialogs.h"

#include <QFile>
#include <QFileDialog>

namespace varnelio {

namespace {

// Photos from cameras often have upper-case extensions; match file names in any case, as the
// patterns are meant.
QString AnyCasePattern(const std::string& pattern) {
    QString any;
    for (const QChar c : QString::fromStdString(pattern)) {
        // A letter with two cases becomes a set of both, so "*.jpg" turns into "*.[jJ][pP][gG]";
        // digits, dots and wildcards pass unchanged.
        if (c.isLetter() && c.toLower() != c.toUpper()) {
            any += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        } else {
            any += c;
        }
    }
    return any;
}

QString NameFilter(const TFilterRow& row) {
    QStringList patterns;
    for (const std::string& pattern : row.Patterns) {
        patterns << AnyCasePattern(pattern);
    }
    // The patterns in brackets after the description are what Qt filters with; the dialog shows
    // only the description (HideNameFilterDetails).
    return QString::fromStdString(row.Description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

class QtFileDialogs : public TFileDialogPresenter {
public:
    std::optional<std::string> Execute(const TFileDialogRequest& request) override {
        QFileDialog dialog(nullptr, QString::fromStdString(request.Title));
        dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode((request.Options & ofFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                                    : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.Options & ofOverwritePrompt) == 0);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        QStringList filters;
        for (const TFilterRow& row : request.Filter) {
            filters << NameFilter(row);
        }
        dialog.setNameFilters(filters);
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size()) {
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
        }
        dialog.setDefaultSuffix(QString::fromStdString(request.DefaultExt));
        if (!request.InitialDir.empty()) {
            dialog.setDirectory(QFile::decodeName(request.InitialDir.c_str()));
        }
        if (!request.FileName.empty()) {
            dialog.selectFile(QFile::decodeName(request.FileName.c_str()));
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    }
};

} // namespace

template <> TFileDialogPresenter& DefaultPresenter<TFileDialogPresenter>() {
    static QtFileDialogs presenter;
    return presenter;
}

TOpenDialog::TOpenDialog(QObject* owner) : QObject(owner) {}

bool TOpenDialog::Execute() {
    TFileDialogRequest request;
    request.Save = Saving();
    request.Title = title_;
    request.Filter = ParseFilter(filter_);
    request.FilterIndex = filterIndex_;
    request.DefaultExt = defaultExt_;
    request.Options = options_.toInt();
    request.InitialDir = initialDir_;
    request.FileName = fileName_;
    const std::optional<std::string> chosen = Presenter<TFileDialogPresenter>().Execute(request);
    if (!chosen) {
        return false;
    }
    fileName_ = *chosen;
    return true;
}

} // namespace varnelio
