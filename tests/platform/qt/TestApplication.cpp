/*
 * Initialises the application, then gives it its title, desktop name, window class and a program
 * path in a folder made here if absent.
 */
#include "tests/platform/qt/TestApplication.h"

namespace varnelio::test {

TestApplication::TestApplication(const std::filesystem::path& programFolder) {
    std::filesystem::create_directories(programFolder);
    application_.Initialize();
    application_.setTitle("Varnelio");
    application_.setDesktopFileName("org.example.Varnelio");
    application_.setWindowClass("varnelio");
    application_.setExeName((programFolder / "varnelio").string());
}

} // namespace varnelio::test
