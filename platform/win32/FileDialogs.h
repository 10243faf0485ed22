#pragma once
// The open and save dialogs as components of a window: the description sets their title, filter,
// default extension and options; the program sets InitialDir or FileName and calls Execute. The
// dialog is shown by the presenter in use (the system's common dialogs by default), which a test
// replaces to answer (platform/core/FileDialogRequests.h).
//
//   OpenPictureDialog1->setInitialDir(folder);
//   if (OpenPictureDialog1->Execute()) { open(OpenPictureDialog1->FileName()); }

#include "platform/core/FileDialogRequests.h"
#include "platform/win32/TControl.h"

#include <string>

namespace varnelio {

class TOpenDialog : public TControl {
public:
    using TOpenOptions = unsigned;

    explicit TOpenDialog(TControl* owner) : TControl(owner) {}

    const std::string& Title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& Filter() const { return filter_; }
    void setFilter(std::string filter) { filter_ = std::move(filter); }
    int FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void setDefaultExt(std::string extension) { defaultExt_ = std::move(extension); }
    TOpenOptions Options() const { return options_; }
    void setOptions(TOpenOptions options) { options_ = options; }
    const std::string& InitialDir() const { return initialDir_; }
    void setInitialDir(std::string folder) { initialDir_ = std::move(folder); }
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
    TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
    std::string initialDir_;
    std::string fileName_;
};

class TOpenPictureDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool Saving() const override { return true; }
};

} // namespace varnelio
