#pragma once
// The main window on Windows, made the way the program makes it, in a private folder with its own
// registry and shell folders (PrivateRegistry), the program's path in the folder's "bin" (so the
// preview file is bin\temp.jpg), every message box recorded and answered, file dialogs answered
// from a script (a dialog the test did not script fails it) and the shell recorded: the seams the
// Linux window's tests use. The windows are real; the test sends them what a user's presses, keys
// and drops send (tests/platform/win32/WindowMessages.h).
//
//   TForm1& form = StartWindow({Photo("plage.jpg", 1024, 683)});
//   EXPECT_EQ(Boxes().size(), 1u);

#include "app/Unit1.h"
#include "platform/core/FilePaths.h"
#include "tests/platform/win32/PrivateRegistry.h"
#include "tests/platform/win32/TestApplication.h"
#include "tests/platform/win32/WindowMessages.h"
#include "tests/support/FakeSeams.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varnelio::test {

// A path as the program's strings hold it: UTF-8, with "\" between its folders.
std::string PathText(const std::filesystem::path& path);

class WindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void TearDown() override { ProcessMessages(); }

    // Runs the program's start-up with these command-line arguments.
    TForm1& StartWindow(std::vector<std::string> params = {});
    const std::vector<TMessageBox>& Boxes() const { return boxes_.Shown; }

    // A JPEG photo of the size (the project's own writer), under the folder's "photos"; its full
    // path, with "\" between its folders.
    std::string Photo(const std::string& name, int width, int height);
    // A 24-bit BMP photo, likewise.
    std::string BmpPhoto(const std::string& name, int width, int height);
    // A file holding these bytes under "photos".
    std::string FileWith(const std::string& name, const std::vector<std::uint8_t>& bytes);
    std::string PhotosFolder() const { return PathText(dir_.Path() / "photos") + "\\"; }
    std::filesystem::path ProgramFolder() const { return dir_.Path() / "bin"; }
    std::string PreviewFile() const { return PathText(ProgramFolder() / "temp.jpg"); }
    // Shows the window and closes it as its close box does.
    void Close(TForm1& form);
    // What an export of the photo writes at the size and quality.
    std::vector<std::uint8_t> ExpectedWebJpeg(const std::string& photo, int longSide, int quality);

    TempDir dir_;
    PrivateRegistry registry_{dir_.Path()};
    TestApplication app_{dir_.Path() / "bin"};
    RecordingMessageBoxes boxes_;
    ScriptedFileDialogs dialogs_;
    RecordingShell shell_;
};

} // namespace varnelio::test
