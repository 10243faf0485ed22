#pragma once
// What an open or save dialog is asked to show, and the presenter that shows it: each toolkit's
// default presenter shows its system's dialog; a test installs its own to answer.
//
//   class Answers : public TFileDialogPresenter { ... };
//   Answers answers;
//   TPresenterScope<TFileDialogPresenter> scope(answers);    // back to the default at scope end

#include "platform/core/FormDescription.h"
#include "platform/core/Seams.h"

#include <optional>
#include <string>
#include <vector>

namespace varnelio {

// One row of a dialog's file types: what it shows, and the patterns it lists.
struct TFilterRow {
    std::string Description;
    std::vector<std::string> Patterns;
    bool operator==(const TFilterRow&) const = default;
};

// A dialog's Filter: pairs of a description and its patterns, all separated by "|", the patterns
// separated by ";". A description without patterns is left out.
std::vector<TFilterRow> ParseFilter(const std::string& filter);

struct TFileDialogRequest {
    bool Save = false;
    std::string Title;
    std::vector<TFilterRow> Filter;
    int FilterIndex = 1; // 1 for the first row
    std::string DefaultExt;
    unsigned Options = 0; // TOpenOption flags
    std::string InitialDir;
    std::string FileName;
};

class TFileDialogPresenter {
public:
    virtual ~TFileDialogPresenter() = default;
    // The chosen file's full path, or nullopt when the dialog is cancelled.
    virtual std::optional<std::string> Execute(const TFileDialogRequest& request) = 0;
};

template <> TFileDialogPresenter& DefaultPresenter<TFileDialogPresenter>();

} // namespace varnelio
