/*
 * Carries a dialog's settings in a request to the presenter in use, and brings back the chosen
 * path or nothing. The default presenter translates the request into the system's open or save
 * dialog, converting between UTF-8 and UTF-16 on the way.
 */
#include "platform/win32/FileDialogs.h"

#include "platform/core/windows/WideText.h"

#include <windows.h>

#include <commdlg.h>

namespace varnelio {

namespace {

// The system's dialogs, each owned by the window in front.
class CommonDialogs : public TFileDialogPresenter {
public:
    std::optional<std::string> Execute(const TFileDialogRequest& request) override {
        std::wstring filter;
        for (const TFilterRow& row : request.Filter) {
            std::string patterns;
            for (const std::string& pattern : row.Patterns) {
                patterns += (patterns.empty() ? "" : ";") + pattern;
            }
            // Each row is a description and its patterns, both ended by a null: "Images" with
            // *.bmp and *.jpg gives Images, null, *.bmp;*.jpg, null. The extra null after the loop
            // ends the whole list.
            filter += Wide(row.Description) + L'\0' + Wide(patterns) + L'\0';
        }
        filter += L'\0';
        std::wstring file = Wide(request.FileName);
        // The buffer serves both ways: it holds the proposed name going in and receives the chosen
        // path, so it needs room beyond the name.
        file.resize(32768, L'\0');
        const std::wstring title = Wide(request.Title);
        const std::wstring folder = Wide(request.InitialDir);
        const std::wstring extension = Wide(request.DefaultExt);

        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = GetActiveWindow();
        // The structure only points into the local strings, which must stay alive and unchanged
        // until the dialog returns.
        dialog.lpstrFilter = filter.c_str();
        // The system counts filter rows from 1, as the default FilterIndex of 1 does.
        dialog.nFilterIndex = static_cast<DWORD>(request.FilterIndex);
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = static_cast<DWORD>(file.size());
        // A null pointer leaves the system's default title; the folder and extension are likewise
        // passed only when set.
        dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
        dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
        const unsigned options = request.Options;
        dialog.Flags |= (options & ofOverwritePrompt) ? OFN_OVERWRITEPROMPT : 0;
        dialog.Flags |= (options & ofHideReadOnly) ? OFN_HIDEREADONLY : 0;
        dialog.Flags |= (options & ofPathMustExist) ? OFN_PATHMUSTEXIST : 0;
        dialog.Flags |= (options & ofFileMustExist) ? OFN_FILEMUSTEXIST : 0;
        dialog.Flags |= (options & ofEnableSizing) ? OFN_ENABLESIZING : 0;
        const BOOL chosen = request.Save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
        // The system returns FALSE for a failure as well as for a cancel, so both give no file.
        if (chosen == FALSE) {
            return std::nullopt;
        }
        // c_str() makes the conversion stop at the first null and leave out the buffer's padding.
        return Utf8(file.c_str());
    }
};

} // namespace

template <> TFileDialogPresenter& DefaultPresenter<TFileDialogPresenter>() {
    static CommonDialogs presenter;
    return presenter;
}

bool TOpenDialog::Execute() {
    TFileDialogRequest request;
    // This virtual call is all that separates a save dialog from an open one.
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
        // FileName keeps its earlier value after a cancel.
        return false;
    }
    fileName_ = *chosen;
    return true;
}

} // namespace varnelio
