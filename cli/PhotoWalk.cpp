/*
 * Expands the arguments into batch inputs. CollectPhotos passes one Walk over them, whose Folder
 * and Entry call each other down the tree and append to the same vector, so results keep the order
 * of the arguments. An unreadable folder becomes an input with a failure message, and the walk
 * goes on.
 */
#include "PhotoWalk.h"

#include "FailureText.h"
#include "PhotoFormats.h"

#include <algorithm>
#include <filesystem>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

struct Walk {
    bool recursive;
    std::string_view suffix;
    std::vector<BatchInput>& inputs;

    void Folder(const fs::path& folder, const std::string& subfolder) {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->path().filename().string().starts_with('.')) {
                entries.push_back(*it);
            }
        }
        // An error midway also ends the loop; the entries read so far are dropped, and the folder
        // yields this one failure.
        if (ec) {
            inputs.push_back(
                {folder.string(), subfolder, "Impossible de lire le dossier : " + SystemErrorText(ec)});
            return;
        }
        // The system lists a folder in no set order; sorting makes runs repeatable.
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) {
                      return a.path().filename().native() < b.path().filename().native();
                  });
        for (const fs::directory_entry& entry : entries) {
            Entry(entry, subfolder);
        }
    }

    void Entry(const fs::directory_entry& entry, const std::string& subfolder) {
        std::error_code ec;
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec)) {
            // A link to a folder is not followed: it could lead back up the tree.
            if (recursive && !entry.is_symlink(ec)) {
                // From "2024", a folder "mai" gives "2024/mai"; at the top the name stands alone.
                Folder(entry.path(), (fs::path(subfolder) / name).string());
            }
            // A folder named like a photo stops here.
            return;
        }
        // is_regular_file follows links, so a link to a photo file is taken and a broken one is
        // not.
        if (IsWalkedPhotoName(name, suffix) && entry.is_regular_file(ec)) {
            inputs.push_back({entry.path().string(), subfolder, {}});
        }
    }
};

} // namespace

bool IsWalkedPhotoName(std::string_view name, std::string_view suffix) {
    if (name.starts_with('.') ||
        (name.ends_with(".jpg") && name.substr(0, name.size() - 4).ends_with(suffix))) {
        return false;
    }
    return FindBatchPhotoFormat(name) != nullptr;
}

std::vector<BatchInput> CollectPhotos(const std::vector<std::string>& arguments, bool recursive,
                                      std::string_view suffix) {
    std::vector<BatchInput> inputs;
    Walk walk{recursive, suffix, inputs};
    for (const std::string& argument : arguments) {
        std::error_code ec;
        // A path that is missing or cannot be examined gives false too, and is kept as an input.
        if (fs::is_directory(argument, ec)) {
            walk.Folder(argument, "");
        } else {
            inputs.push_back({argument, "", {}});
        }
    }
    return inputs;
}

} // namespace varnelio
