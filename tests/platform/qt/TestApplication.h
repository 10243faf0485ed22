#pragma once
// The application object for one test: initialised over the test program's QApplication, titled
// "Varnelio", named and classed as the program, with no command-line arguments, and its program path in a
// folder of the test's choosing (so previews land there).
//
//   TempHome home;
//   TestApplication app(home.Path() / "bin");
//   app->setParams({"/photos/plage.jpg"});

#include "platform/qt/Application.h"

#include <filesystem>

namespace varnelio::test {

class TestApplication {
public:
    explicit TestApplication(const std::filesystem::path& programFolder);

    TApplication* operator->() { return &application_; }
    TApplication& operator*() { return application_; }

private:
    int argc_ = 1;
    char programName_[9] = "varnelio";
    char* argv_[2] = {programName_, nullptr};
    TApplication application_{argc_, argv_};
};

} // namespace varnelio::test
