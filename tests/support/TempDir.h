#pragma once
// A fresh folder under the system's temporary folder, removed with its content at the end.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varnelio::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const;
    // Writes the bytes to the file of that relative name, its folders made as needed; its path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

} // namespace varnelio::test
