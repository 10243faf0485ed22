/*
 * Records what the program asks of the user or desktop and answers at once from the test's script.
 */
#include "tests/support/FakeSeams.h"

#include <gtest/gtest.h>

namespace varnelio::test {

TModalResult RecordingMessageBoxes::Show(const TMessageBox& box) {
    // Recorded before the callback, which can therefore find the box in Shown.
    Shown.push_back(box);
    if (OnShow) {
        OnShow(box);
    }
    return mrOk;
}

std::optional<std::string> ScriptedFileDialogs::Execute(const TFileDialogRequest& request) {
    Requests.push_back(request);
    if (Answers.empty()) {
        ADD_FAILURE() << "a file dialog was shown that the test did not expect";
        // The failure doesn't stop the test, so the program carries on as if cancelled.
        return std::nullopt;
    }
    std::optional<std::string> answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void RecordingShell::Open(const std::string& text) {
    Opened.push_back(text);
    if (OnOpen) {
        OnOpen(text);
    }
}

} // namespace varnelio::test
