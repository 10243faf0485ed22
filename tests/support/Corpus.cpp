/*
 * Finds the photo corpus through the environment and lists its files; a missing variable or folder
 * gives nullopt or an empty list, not an error.
 */
#include "tests/support/Corpus.h"

#include "platform/core/FilePaths.h"

#include <algorithm>
#include <cstdlib>

namespace varnelio::test {

std::optional<std::filesystem::path> CorpusDir(const std::string& sub) {
    const char* root = std::getenv("VARNELIO_CORPUS");
    if (root == nullptr || *root == '\0') {
        return std::nullopt;
    }
    std::filesystem::path dir = std::filesystem::path(root) / sub;
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_directory(dir, ec)) {
        return std::nullopt;
    }
    return dir;
}

std::vector<std::filesystem::path> CorpusFiles(const std::string& sub,
                                               const std::vector<std::string>& extensions) {
    std::vector<std::filesystem::path> files;
    const auto dir = CorpusDir(sub);
    if (!dir) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*dir)) {
        // Lower-cased so that .JPG matches a requested .jpg.
        const std::string ext = LowerCaseAscii(entry.path().extension().string());
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes every run visit the files alike.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace varnelio::test
