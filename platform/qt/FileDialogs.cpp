#include "platform/qt/FileDialogs.h"

#include <QFile>
#include <QFileDialog>

namespace varnelio {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Photos from cameras often have upper-case extensions; match file names in any case, as the
// patterns are meant.
QString AnyCasePattern(const std::string& pattern) {
    QString any;
    for (const QChar c : QString::fromStdString(pattern)) {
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
        dialog.setFileMode(request.Options.testFlag(TOpenDialog::ofFileMustExist) ? QFileDialog::ExistingFile
                                                                                  : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite,
                         !request.Options.testFlag(TOpenDialog::ofOverwritePrompt));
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
    request.Options = options_;
    request.InitialDir = initialDir_;
    request.FileName = fileName_;
    const std::optional<std::string> chosen = Presenter<TFileDialogPresenter>().Execute(request);
    if (!chosen) {
        return false;
    }
    fileName_ = *chosen;
    return true;
}

std::vector<TFilterRow> ParseFilter(const std::string& filter) {
    std::vector<TFilterRow> rows;
    if (filter.empty()) {
        return rows;
    }
    const std::vector<std::string> fields = Split(filter, '|');
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        rows.push_back({fields[i], Split(fields[i + 1], ';')});
    }
    return rows;
}

} // namespace varnelio
