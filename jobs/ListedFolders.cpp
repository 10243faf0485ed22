/*
 * Works out, without following links, which subfolder a listed photo keeps under the output
 * folder. The constructor fixes the current folder and the normalised base once, and Place
 * measures each path against them. Without a base, a rooted path is left as it came, a plain one
 * is cut at its last slash and the others are normalised first; with a base, the path is made
 * relative to it.
 */
#include "jobs/ListedFolders.h"

#include "platform/core/FilePaths.h"

namespace varnelio {

namespace fs = std::filesystem;

namespace {

// Whether the path has no "." or ".." and no empty part, and separates its folders with "/" alone:
// what it says is what it is.
bool IsPlain(std::string_view path) {
    for (const char c : path) {
        if (c != '/' && IsPathDelimiter(c)) {
            return false;
        }
    }
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // An empty part is let through at the very end only: "a//b" is not plain, "a/" is.
        if ((part.empty() && end < path.size()) || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool Climbs(const fs::path& relative) {
    // A normal path gathers its ".." at the front, so the first part tells. An empty path means
    // that no relative one exists, as between two different roots.
    return relative.empty() || *relative.begin() == "..";
}

// "2019/été" of "2019/été/a.jpg"; "" for a photo at the top.
std::string FolderOf(const fs::path& relative) {
    const fs::path folder = relative.parent_path();
    return folder == "." ? "" : folder.generic_string();
}

} // namespace

ListedFolders::ListedFolders(const std::string& base) {
    if (base.empty()) {
        return;
    }
    std::error_code ec;
    current_ = fs::current_path(ec);
    base_ = (current_ / base).lexically_normal();
    // "/photos/" has no file name after its last slash and becomes "/photos"; the root itself
    // stays whole.
    if (!base_.has_filename() && base_ != base_.root_path()) {
        base_ = base_.parent_path();
    }
}

void ListedFolders::Place(BatchInput& input) const {
    if (base_.empty() && PathOf(input.photo).has_root_path()) {
        return;
    }
    if (base_.empty() && IsPlain(input.photo)) {
        const std::size_t slash = LastPathDelimiter(input.photo);
        input.subfolder = slash == std::string::npos ? "" : input.photo.substr(0, slash);
        return;
    }
    const fs::path path = PathOf(input.photo);
    if (base_.empty()) {
        // "a/../b.jpg" becomes "b.jpg", at the top; "a/../../b.jpg" becomes "../b.jpg" and is
        // refused.
        const fs::path normal = path.lexically_normal();
        if (Climbs(normal)) {
            input.refusal =
                "remonte au-dessus du dossier courant : ses dossiers ne peuvent pas être gardés sous "
                "le dossier de sortie (--base DOSSIER les garde à partir de DOSSIER)";
            return;
        }
        input.subfolder = FolderOf(normal);
        return;
    }
    // Joining an absolute path drops current_, so both kinds pass here. With the base "/p",
    // "/p/2019/a.jpg" gives "2019/a.jpg" and "/q/a.jpg" gives "../q/a.jpg", which is refused.
    const fs::path relative = (current_ / path).lexically_normal().lexically_relative(base_);
    if (Climbs(relative)) {
        input.refusal = "n'est pas dans le dossier " + base_.string() + " de --base";
        return;
    }
    input.subfolder = FolderOf(relative);
}

} // namespace varnelio
