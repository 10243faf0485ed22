#include "BatchPlan.h"

#include "UniqueFd.h"
#include "WebExport.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace varnelio {

namespace fs = std::filesystem;

namespace {

using FileId = std::pair<dev_t, ino_t>;

// A name in a folder, the folder known by its identity: the same photo reached twice (given with
// its folder, or through two paths) has one key; two hard links in two folders have two.
using EntryKey = std::tuple<dev_t, ino_t, std::string>;

struct EntryKeyHash {
    std::size_t operator()(const EntryKey& key) const {
        return std::hash<std::string>()(std::get<2>(key)) ^ (std::get<1>(key) * 0x9E3779B97F4A7C15u) ^
               std::get<0>(key);
    }
};

// 64 bits of an entry, mixed so that any two differ in about half of them.
std::uint64_t Identity(const EntryKey& key) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : std::get<2>(key)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    for (const std::uint64_t part :
         {static_cast<std::uint64_t>(std::get<0>(key)), static_cast<std::uint64_t>(std::get<1>(key))}) {
        hash = (hash ^ part) * 0x9E3779B97F4A7C15u;
        hash ^= hash >> 29;
    }
    return hash == 0 ? 1 : hash;
}

// The folder part of a path as written ("" for none) and its name; the name is empty when the
// path ends with "/".
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) {
        return {"", path};
    }
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// The identity of each folder that arguments name photos in, looked up once per folder: a list of
// a hundred thousand photos names a few hundred folders.
class FolderIds {
public:
    std::optional<FileId> Of(std::string_view folder) {
        auto [it, fresh] = ids_.try_emplace(std::string(folder));
        if (fresh) {
            struct stat info {};
            if (::stat(folder.empty() ? "." : it->first.c_str(), &info) == 0) {
                it->second = FileId{info.st_dev, info.st_ino};
            }
        }
        return it->second;
    }

private:
    std::unordered_map<std::string, std::optional<FileId>> ids_;
};

// The folder of the last photo stated, kept open: photos are looked up by their name in it rather
// than by their whole path, which lists give folder by folder.
class PhotoStats {
public:
    bool Stat(const std::string& photo, struct stat& info) {
        const auto [folder, name] = SplitPath(photo);
        if (name.empty()) {
            return ::stat(photo.c_str(), &info) == 0;
        }
        if (!folderFd_ || folder != folder_) {
            folder_ = folder;
            folderFd_ =
                UniqueFd(::open(folder.empty() ? "." : folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        if (!folderFd_) {
            return ::stat(photo.c_str(), &info) == 0;
        }
        return ::fstatat(folderFd_.Get(), std::string(name).c_str(), &info, 0) == 0;
    }

private:
    std::string folder_;
    UniqueFd folderFd_;
};

std::optional<EntryKey> EntryOf(const BatchInput& input, FolderIds& folders) {
    if (input.folder) {
        return EntryKey{input.folder->device, input.folder->inode, input.name};
    }
    const auto [folderPath, name] = SplitPath(input.photo);
    const std::optional<FileId> folder = name.empty() ? std::nullopt : folders.Of(folderPath);
    if (!folder) {
        return std::nullopt;
    }
    return EntryKey{folder->first, folder->second, std::string(name)};
}

// Whether an output folder is missing, looked up once per folder: a missing one holds no output
// yet, and the hundred thousand photos of a first run under -o need no look of their own.
class MissingFolders {
public:
    bool Missing(std::string_view folder) {
        auto [it, fresh] = missing_.try_emplace(std::string(folder));
        if (fresh) {
            struct stat info {};
            it->second = ::stat(folder.empty() ? "." : it->first.c_str(), &info) != 0 &&
                         (errno == ENOENT || errno == ENOTDIR);
        }
        return it->second;
    }

private:
    std::unordered_map<std::string, bool> missing_;
};

// The key of a file name: its folder, made absolute and canonical (links and "..", looked up once per
// folder) and numbered, with its own name. The name is a view into the path, which must outlive
// the key.
class NameKeys {
public:
    using Key = std::pair<std::size_t, std::string_view>;

    struct Hash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string_view>()(key.second) ^ (key.first * 0x9E3779B97F4A7C15u);
        }
    };

    Key Of(const std::string& path) {
        const auto [folderPath, name] = SplitPath(path);
        auto [it, fresh] = folders_.try_emplace(std::string(folderPath));
        if (fresh) {
            std::error_code ec;
            const fs::path folder =
                fs::absolute(folderPath.empty() ? fs::path(".") : fs::path(folderPath), ec);
            const fs::path canonical = fs::weakly_canonical(folder, ec);
            it->second =
                canonical_
                    .try_emplace((ec ? folder.lexically_normal() : canonical).native(), canonical_.size())
                    .first->second;
        }
        return {it->second, name};
    }

private:
    std::unordered_map<std::string, std::size_t> folders_;   // as written
    std::unordered_map<std::string, std::size_t> canonical_; // made canonical
};

} // namespace

std::string OutputExistsReason(const std::string& output) {
    return "déjà convertie : " + output + " existe (--overwrite pour la refaire)";
}

std::string WebOutputPath(const std::string& photo, const std::string& outputDir, const std::string& suffix,
                          std::string_view extension) {
    const std::string web = WebVersionName(photo, suffix, extension);
    if (outputDir.empty()) {
        return web;
    }
    std::string path = outputDir;
    if (!path.ends_with('/')) {
        path += '/';
    }
    path += SplitPath(web).second;
    return path;
}
namespace {

// One version per longer side; with several, each name ends in "-<side>".
std::vector<PlannedVersion> VersionsOf(const std::string& photo, const std::string& folder,
                                       const JobSettings& settings) {
    std::vector<PlannedVersion> versions;
    for (const int longSide : settings.longSides) {
        const std::string suffix = settings.longSides.size() > 1
                                       ? settings.suffix + "-" + std::to_string(longSide)
                                       : settings.suffix;
        versions.push_back({longSide, WebOutputPath(photo, folder, suffix, settings.output->extension)});
    }
    return versions;
}

// Whether the output name leads to one of the batch's photos (sorted).
bool IsOneOfThePhotos(const std::string& output, const std::vector<FileId>& photos) {
    struct stat info {};
    return ::stat(output.c_str(), &info) == 0 &&
           std::binary_search(photos.begin(), photos.end(), FileId{info.st_dev, info.st_ino});
}

bool Exists(const std::string& output, MissingFolders& missingFolders) {
    struct stat info {};
    return !missingFolders.Missing(SplitPath(output).first) && ::lstat(output.c_str(), &info) == 0;
}

// Marks the versions whose output is there already; the photo is skipped when nothing is left to
// make, or when an output name leads to one of the photos.
void CheckOutputs(BatchJob& job, const JobSettings& settings, const std::vector<FileId>& photos,
                  MissingFolders& missingFolders) {
    bool missing = false;
    for (PlannedVersion& version : job.versions) {
        if (!Exists(version.output, missingFolders)) {
            missing = true;
            continue;
        }
        // Through a link, the file the output name leads to.
        if (IsOneOfThePhotos(version.output, photos)) {
            job.skipReason = version.output + " est l'une des photos";
            job.outputIsAPhoto = true;
            return;
        }
        version.present = !settings.overwrite;
        missing = missing || settings.overwrite;
    }
    if (!missing) {
        job.skipReason = job.versions.size() == 1
                             ? OutputExistsReason(job.Output())
                             : "déjà convertie : ses " + std::to_string(job.versions.size()) +
                                   " versions existent (--overwrite pour les refaire)";
    }
}

} // namespace

BatchPlan PlanBatch(const JobSettings& settings, std::vector<BatchInput> inputs) {
    BatchPlan plan;
    std::vector<FileId> photos;
    photos.reserve(inputs.size());
    plan.jobs.reserve(inputs.size());
    {
        std::unordered_map<EntryKey, std::size_t, EntryKeyHash> firstOfEntry;
        firstOfEntry.reserve(inputs.size());
        FolderIds folderIds;
        PhotoStats stats;
        std::string lastSubfolder;
        std::string folder = settings.outputDir;
        for (BatchInput& input : inputs) {
            const bool readable = input.failure.empty() && input.refusal.empty();
            const std::optional<EntryKey> entry = readable ? EntryOf(input, folderIds) : std::nullopt;
            BatchJob job;
            struct stat info {};
            if (readable && stats.Stat(input.photo, info)) {
                photos.emplace_back(info.st_dev, info.st_ino);
                job.photoBytes = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
            }
            if (!settings.outputDir.empty() && input.subfolder != lastSubfolder) {
                lastSubfolder = input.subfolder;
                folder = (fs::path(settings.outputDir) / input.subfolder).string();
            }
            job.versions = VersionsOf(input.photo, folder, settings);
            job.photo = std::move(input.photo);
            job.unreadFolder = !input.failure.empty();
            job.failure = job.unreadFolder ? std::move(input.failure) : std::move(input.refusal);
            job.subfolder = std::move(input.subfolder);
            job.identity = entry ? Identity(*entry) : 0;
            job.folder = std::move(input.folder);
            job.name = std::move(input.name);
            // A photo met again shares the output of its first appearance, and so is converted once.
            if (entry) {
                const auto [first, fresh] = firstOfEntry.try_emplace(*entry, plan.jobs.size());
                if (!fresh) {
                    const BatchJob& firstJob = plan.jobs[first->second];
                    job.versions = firstJob.versions;
                    job.folder = firstJob.folder;
                    job.name = firstJob.name;
                    job.subfolder = firstJob.subfolder;
                }
            }
            plan.jobs.push_back(std::move(job));
        }
    }
    // A list of a hundred thousand photos is not kept twice.
    std::vector<BatchInput>().swap(inputs);
    std::sort(photos.begin(), photos.end());

    NameKeys keys;
    MissingFolders missingFolders;
    std::unordered_map<NameKeys::Key, int, NameKeys::Hash> groupOfOutput;
    groupOfOutput.reserve(plan.jobs.size());
    for (int i = 0; i < static_cast<int>(plan.jobs.size()); ++i) {
        BatchJob& job = plan.jobs[static_cast<std::size_t>(i)];
        if (!job.failure.empty()) {
            plan.groups.push_back({i});
            continue;
        }
        CheckOutputs(job, settings, photos, missingFolders);
        // The key views the output's name, which stays where it is: the jobs are all planned.
        const auto [it, fresh] =
            groupOfOutput.try_emplace(keys.Of(job.Output()), static_cast<int>(plan.groups.size()));
        if (fresh) {
            plan.groups.emplace_back();
        }
        plan.groups[static_cast<std::size_t>(it->second)].push_back(i);
    }
    return plan;
}

} // namespace varnelio
