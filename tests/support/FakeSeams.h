#pragma once
// Stand-ins for the places where the program meets the user or the desktop, whichever toolkit
// the framework layer runs on. Each puts itself in place for its own life.
//
//   RecordingMessageBoxes boxes;                    // every box is recorded and answered OK
//   boxes.OnShow = [&](const TMessageBox&) { ... }; // look at the program while the box is up
//   ScriptedFileDialogs dialogs;  dialogs.Answers.push_back("/photos/a.jpg");
//   RecordingShell shell;

#include "platform/core/FileDialogRequests.h"
#include "platform/core/MessageDialogs.h"
#include "platform/core/ShellOpening.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnelio::test {

class RecordingMessageBoxes : public TMessageBoxPresenter {
public:
    TModalResult Show(const TMessageBox& box) override;

    std::vector<TMessageBox> Shown;
    std::function<void(const TMessageBox&)> OnShow;

private:
    TPresenterScope<TMessageBoxPresenter> scope_{*this};
};

class ScriptedFileDialogs : public TFileDialogPresenter {
public:
    // Answers the next request with the next answer (nullopt cancels); fails the test when none
    // is left.
    std::optional<std::string> Execute(const TFileDialogRequest& request) override;

    std::deque<std::optional<std::string>> Answers;
    std::vector<TFileDialogRequest> Requests;

private:
    TPresenterScope<TFileDialogPresenter> scope_{*this};
};

class RecordingShell : public TShellOpener {
public:
    void Open(const std::string& text) override;

    std::vector<std::string> Opened;
    std::function<void(const std::string&)> OnOpen;

private:
    TPresenterScope<TShellOpener> scope_{*this};
};

} // namespace varnelio::test
