#include "jobs/PhotoWalk.h"

#include "jobs/FailureText.h"
#include "pipeline/OutputFormat.h"
#include "platform/core/FilePaths.h"
#include "platform/core/FileStatus.h"
#include "platform/core/WebVersionMark.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace varnelio {

namespace {

struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderId&) const = default;
};

// A folder being walked: its descriptor and the names still to visit, last first.
struct Level {
    std::shared_ptr<const WalkedFolder> folder;
    UniqueFd fd;
    std::vector<std::string> names;
};

std::string ReadFailure(int error) {
    return "Impossible de lire le dossier : " +
           SystemErrorText(std::error_code(error, std::generic_category()));
}

std::optional<FolderId> FolderOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return FolderId{info.st_dev, info.st_ino};
}

class Walk {
public:
    Walk(bool recursive, const JobSettings& settings, std::vector<BatchInput>& inputs, WalkTally* tally)
        : recursive_(recursive), settings_(settings), inputs_(inputs), tally_(tally) {}

    void Argument(const std::string& argument) {
        UniqueFd fd(::openat(AT_FDCWD, argument.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!fd || ::fstat(fd.Get(), &info) != 0) {
            inputs_.push_back({argument, "", ReadFailure(errno), nullptr, {}, {}});
            return;
        }
        auto top = std::make_shared<WalkedFolder>(WalkedFolder{nullptr, argument, info.st_dev, info.st_ino});
        Enter(std::move(top), std::move(fd));
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.names.empty()) {
                levels_.pop_back();
                continue;
            }
            const std::string name = std::move(level.names.back());
            level.names.pop_back();
            Visit(name);
        }
    }

private:
    // A new level, with the names that may matter in sorted order; the folder above is let go
    // first when nothing is left to visit in it.
    void Enter(std::shared_ptr<const WalkedFolder> folder, UniqueFd fd) {
        if (!levels_.empty() && levels_.back().names.empty()) {
            levels_.pop_back();
        }
        std::vector<std::string> names;
        if (const int error = ListNames(fd.Get(), names); error != 0) {
            inputs_.push_back({folder->Path(), folder->Subfolder(), ReadFailure(error), nullptr, {}, {}});
            return;
        }
        std::sort(names.begin(), names.end(), std::greater<>());
        levels_.push_back({std::move(folder), std::move(fd), std::move(names)});
    }

    // The entry's type is checked when it is visited; here only names that cannot be a photo or
    // a folder to walk are left out, so that a folder of other files costs nothing.
    int ListNames(int fd, std::vector<std::string>& names) const {
        const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (folder == nullptr) {
            const int error = errno;
            if (listed >= 0) {
                ::close(listed);
            }
            return error;
        }
        int error = 0;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (entry == nullptr) {
                error = errno;
                break;
            }
            const std::string_view name = entry->d_name;
            const bool mayBeFolder = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
            if (name.starts_with('.')) {
                continue;
            }
            if (IsWalkedPhotoName(name, settings_) || (recursive_ && mayBeFolder)) {
                names.emplace_back(name);
            }
            if (tally_ != nullptr && !IsWalkedPhotoName(name, settings_) && IsRegularFile(fd, *entry)) {
                ++tally_->otherFiles;
            }
        }
        ::closedir(folder);
        DropOutputs(names);
        return error;
    }

    // Asked of the few entries whose type the listing does not give.
    static bool IsRegularFile(int fd, const dirent& entry) {
        if (entry.d_type != DT_UNKNOWN) {
            return entry.d_type == DT_REG;
        }
        struct stat info {};
        return FileStatusAt(fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    }

    // The formats whose outputs are passed over: the settings' own output's at least.
    std::span<const OutputFormat* const> Outputs() const {
        return settings_.outputFormats.empty() ? std::span<const OutputFormat* const>(&settings_.format, 1)
                                               : settings_.outputFormats;
    }

    // A name that ends like an output is one only when the photo it was made from is beside it:
    // with a short suffix ("1"), IMG_0001.jpg is a photo.
    void DropOutputs(std::vector<std::string>& names) const {
        std::unordered_set<std::string_view> stems;
        for (const std::string& name : names) {
            stems.insert(std::string_view(name).substr(0, name.size() - ExtractFileExt(name).size()));
        }
        const auto isStem = [&stems](std::string_view stem) { return stems.contains(stem); };
        // Decided for all before any name moves: the stems look into the names.
        std::vector<bool> output(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            output[i] = IsOutputName(names[i], settings_.name, Outputs(), isStem);
        }
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!output[i]) {
                kept.push_back(std::move(names[i]));
            }
        }
        names = std::move(kept);
    }

    void Visit(const std::string& name) {
        const Level& level = levels_.back();
        struct stat info {};
        if (::fstatat(level.fd.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return; // gone since it was listed
        }
        if (S_ISDIR(info.st_mode)) {
            if (recursive_ && FolderId{info.st_dev, info.st_ino} != OutputFolder()) {
                Descend(name);
            }
            return;
        }
        // A link to a photo is a photo; a link to a folder is not followed, it could lead back up.
        if (S_ISLNK(info.st_mode) && ::fstatat(level.fd.Get(), name.c_str(), &info, 0) != 0) {
            return;
        }
        // An earlier run's web version, moved or under another output folder, stays one.
        if (S_ISREG(info.st_mode) && IsWalkedPhotoName(name, settings_) &&
            !IsMarkedWebVersion(level.fd.Get(), name.c_str())) {
            const std::string folderPath = level.folder->Path();
            inputs_.push_back(
                {JoinPath(folderPath, name), level.folder->Subfolder(), {}, level.folder, name, {}});
        }
    }

    void Descend(const std::string& name) {
        const Level& level = levels_.back();
        UniqueFd fd(::openat(level.fd.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        const bool opened = fd && ::fstat(fd.Get(), &info) == 0;
        auto folder =
            std::make_shared<WalkedFolder>(WalkedFolder{level.folder, name, info.st_dev, info.st_ino});
        if (!opened) {
            inputs_.push_back({folder->Path(), folder->Subfolder(), ReadFailure(errno), nullptr, {}, {}});
            return;
        }
        Enter(std::move(folder), std::move(fd));
    }

    // Looked up at the first subfolder met: photos given as files need no identity of it (on
    // Windows a query of its volume).
    const std::optional<FolderId>& OutputFolder() {
        if (!outputFolder_) {
            outputFolder_ = FolderOf(settings_.outputDir);
        }
        return *outputFolder_;
    }

    bool recursive_;
    const JobSettings& settings_;
    std::optional<std::optional<FolderId>> outputFolder_;
    std::vector<BatchInput>& inputs_;
    WalkTally* tally_;
    std::vector<Level> levels_;
};

} // namespace

bool IsWalkedPhotoName(std::string_view name, const JobSettings& settings) {
    return !name.starts_with('.') && FindPhotoFormat(settings.formats, name) != nullptr;
}

bool IsOutputName(std::string_view name, const NameTemplate& names,
                  std::span<const OutputFormat* const> outputs,
                  const std::function<bool(std::string_view)>& isStem) {
    std::vector<std::string_view> formatNames;
    for (const OutputFormat* format : outputs) {
        formatNames.push_back(format->name);
    }
    for (const OutputFormat* format : outputs) {
        if (!name.ends_with(format->extension)) {
            continue;
        }
        // A name is never its own photo's output: with {nom} alone, a.jpg is a photo beside a.webp.
        const std::string_view base = name.substr(0, name.size() - format->extension.size());
        if (names.MayName(
                base, [&](std::string_view stem) { return stem != base && isStem(stem); }, formatNames)) {
            return true;
        }
    }
    return false;
}

std::vector<BatchInput> CollectPhotos(const std::vector<std::string>& arguments, bool recursive,
                                      const JobSettings& settings, WalkTally* tally) {
    std::vector<BatchInput> inputs;
    Walk walk(recursive, settings, inputs, tally);
    for (const std::string& argument : arguments) {
        struct stat info {};
        if (PathStatus(argument.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            walk.Argument(argument);
        } else {
            inputs.push_back({argument, "", {}, nullptr, {}, {}});
        }
    }
    return inputs;
}

} // namespace varnelio
