#pragma once
// The application object for one test: initialised as the program initialises it (COM, the
// common controls, the arithmetic), titled "Varnelio", with no command-line arguments and its
// program path in a folder of the test's choosing (so previews land there).
//
//   TempDir dir;
//   TestApplication app(dir.Path() / "bin");
//   app->setParams({"C:\\photos\\plage.jpg"});

#include "platform/win32/Application.h"

#include <filesystem>

namespace varnelio::test {

class TestApplication {
public:
    explicit TestApplication(const std::filesystem::path& programFolder);

    TApplication* operator->() { return &application_; }
    TApplication& operator*() { return application_; }

private:
    int argc_ = 1;
    char programName_[13] = "varnelio.exe";
    char* argv_[2] = {programName_, nullptr};
    TApplication application_{argc_, argv_};
};

} // namespace varnelio::test
