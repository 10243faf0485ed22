/*
 * Initialises the application, then gives it its title, a program path in a folder made here if
 * absent, and an empty argument list.
 */
#include "tests/platform/win32/TestApplication.h"

#include "platform/core/FilePaths.h"

namespace varnelio::test {

TestApplication::TestApplication(const std::filesystem::path& programFolder) {
    application_.Initialize();
    application_.setTitle("Varnelio");
    std::filesystem::create_directories(programFolder);
    application_.setExeName(JoinPath(programFolder.string(), "varnelio.exe"));
    application_.setParams({});
}

} // namespace varnelio::test
