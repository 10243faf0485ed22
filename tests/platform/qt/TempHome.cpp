/*
 * Points the home and XDG variables into the temporary folder and puts the earlier values back at
 * the end. The environment belongs to the whole process, so objects whose lives overlap must end
 * in the reverse order of their making.
 */
#include "tests/platform/qt/TempHome.h"

#include <cstdlib>

namespace varnelio::test {

TempHome::TempHome() {
    const std::pair<const char*, std::filesystem::path> variables[] = {
        {"HOME", Path() / "home"},
        {"XDG_CONFIG_HOME", ConfigHome()},
        {"XDG_DATA_HOME", DataHome()},
        {"XDG_CACHE_HOME", CacheHome()},
        {"XDG_RUNTIME_DIR", Path() / "runtime"},
        {"XDG_DATA_DIRS", SystemDataDir()},
        {"XDG_CONFIG_DIRS", Path() / "system-config"},
    };
    for (const auto& [name, folder] : variables) {
        const char* before = std::getenv(name);
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        std::filesystem::create_directories(folder);
        setenv(name, folder.c_str(), 1);
    }
    // The XDG rules want the runtime folder open to its owner alone, mode 0700.
    std::filesystem::permissions(Path() / "runtime", std::filesystem::perms::owner_all);
}

TempHome::~TempHome() {
    for (const auto& [name, before] : saved_) {
        if (before) {
            setenv(name.c_str(), before->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

} // namespace varnelio::test
