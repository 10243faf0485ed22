#include "ListedFolders.h"

namespace varnelio {

namespace fs = std::filesystem;

namespace {

bool Climbs(const fs::path& relative) {
    return relative.empty() || *relative.begin() == "..";
}

// "2019/été" of "2019/été/a.jpg"; "" for a photo at the top.
std::string FolderOf(const fs::path& relative) {
    const fs::path folder = relative.parent_path();
    return folder == "." ? "" : folder.string();
}

} // namespace

ListedFolders::ListedFolders(const std::string& base) {
    if (base.empty()) {
        return;
    }
    std::error_code ec;
    current_ = fs::current_path(ec);
    base_ = (current_ / base).lexically_normal();
    if (!base_.has_filename() && base_ != base_.root_path()) {
        base_ = base_.parent_path();
    }
}

void ListedFolders::Place(BatchInput& input) const {
    const fs::path path(input.photo);
    if (base_.empty()) {
        if (path.is_absolute()) {
            return;
        }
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
    const fs::path relative = (current_ / path).lexically_normal().lexically_relative(base_);
    if (Climbs(relative)) {
        input.refusal = "n'est pas dans le dossier " + base_.string() + " de --base";
        return;
    }
    input.subfolder = FolderOf(relative);
}

} // namespace varnelio
