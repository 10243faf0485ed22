#include "platform/qt/ChangedFiles.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"

#include <algorithm>
#include <filesystem>

namespace varnelio {

namespace {

bool Holds(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::error_code error;
    // Looks at a link itself, not its target, so a link to identical bytes still counts as
    // different.
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(path, error) != bytes.size() || error) {
        return false;
    }
    try {
        const std::vector<std::uint8_t> present = ReadWholeFile(path);
        return std::ranges::equal(present, bytes);
    } catch (const Exception&) {
        // An unreadable file counts as different, which leaves the writer to replace it or throw.
        return false;
    }
}

} // namespace

bool WriteFileIfChanged(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (Holds(path, bytes)) {
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    WriteFileReplacing(path, bytes);
    return true;
}

} // namespace varnelio
