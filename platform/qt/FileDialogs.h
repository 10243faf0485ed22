#pragma once
// The open and save dialogs as components of a window: the description sets their title, filter,
// default extension and options; the program sets InitialDir or FileName and calls Execute. The
// dialog itself is shown by the presenter in use (a QFileDialog by default), which a test
// replaces to answer (platform/core/FileDialogRequests.h).
//
//   OpenPictureDialog1->setInitialDir(folder);
//   if (OpenPictureDialog1->Execute()) { open(OpenPictureDialog1->FileName()); }

#include "platform/core/FileDialogRequests.h"

#include <QObject>

#include <string>

namespace varnelio {

class TOpenDialog : public QObject {
    Q_OBJECT
public:
    using TOpenOption = varnelio::TOpenOption;
    static constexpr TOpenOption ofOverwritePrompt = varnelio::ofOverwritePrompt;
    static constexpr TOpenOption ofHideReadOnly = varnelio::ofHideReadOnly;
    static constexpr TOpenOption ofPathMustExist = varnelio::ofPathMustExist;
    static constexpr TOpenOption ofFileMustExist = varnelio::ofFileMustExist;
    static constexpr TOpenOption ofEnableSizing = varnelio::ofEnableSizing;
    Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)

    explicit TOpenDialog(QObject* owner = nullptr);

    const std::string& Title() const { return title_; }
    void setTitle(const QString& title) { title_ = title.toStdString(); }
    // Pairs of a description and its patterns, all separated by "|"; patterns separated by ";".
    const std::string& Filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter.toStdString(); }
    // 1 for the first pair.
    int FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    // Added to a typed name that has no extension; without its dot.
    const std::string& DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& extension) { defaultExt_ = extension.toStdString(); }
    TOpenOptions Options() const { return options_; }
    void setOptions(TOpenOptions options) { options_ = options; }

    const std::string& InitialDir() const { return initialDir_; }
    void setInitialDir(std::string folder) { initialDir_ = std::move(folder); }
    // Proposed before Execute, the chosen file's full path after it; kept from one run to the next.
    const std::string& FileName() const { return fileName_; }
    void setFileName(std::string path) { fileName_ = std::move(path); }

    // Shows the dialog; true when the user chose a file (then in FileName), false when cancelled.
    bool Execute();

protected:
    virtual bool Saving() const { return false; }

private:
    std::string title_;
    std::string filter_;
    int filterIndex_ = 1;
    std::string defaultExt_;
    TOpenOptions options_ = TOpenOptions(ofHideReadOnly) | ofEnableSizing;
    std::string initialDir_;
    std::string fileName_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenDialog::TOpenOptions)

// The open dialog for pictures.
class TOpenPictureDialog : public TOpenDialog {
    Q_OBJECT
public:
    using TOpenDialog::TOpenDialog;
};

class TSaveDialog : public TOpenDialog {
    Q_OBJECT
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool Saving() const override { return true; }
};

} // namespace varnelio
