#pragma once
// A private home for a test: HOME and the XDG folders (config, data, cache, runtime, and the
// system's data and config folders) point into a fresh temporary folder for the object's life,
// then go back to what they were. Nothing a test does reaches the real home, and nothing installed
// on the machine shows through.

#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnelio::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Path() const { return dir_.Path(); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    std::filesystem::path ConfigHome() const { return Path() / "config"; }
    std::filesystem::path DataHome() const { return Path() / "data"; }
    std::filesystem::path CacheHome() const { return Path() / "cache"; }
    // Stands for /usr/share: its applications folder is where an installed desktop file would be.
    std::filesystem::path SystemDataDir() const { return Path() / "system-data"; }

private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace varnelio::test
