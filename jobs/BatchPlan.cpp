#include "jobs/BatchPlan.h"

#include "pipeline/WebExport.h"
#include "platform/core/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <thread>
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

std::uint64_t NameHash(std::string_view text, std::uint64_t hash = 0xcbf29ce484222325u) {
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return hash;
}

// The key of a file name: its folder, made absolute and canonical (links and "..", looked up once
// per folder), with its own name, in 64 bits.
class NameKeys {
public:
    std::uint64_t Of(const std::string& path) {
        const auto [folderPath, name] = SplitPath(path);
        auto [it, fresh] = folders_.try_emplace(std::string(folderPath));
        if (fresh) {
            std::error_code ec;
            const fs::path folder =
                fs::absolute(folderPath.empty() ? fs::path(".") : fs::path(folderPath), ec);
            const fs::path canonical = fs::weakly_canonical(folder, ec);
            it->second = NameHash((ec ? folder.lexically_normal() : canonical).native() + '/');
        }
        const std::uint64_t key = NameHash(name, it->second);
        return (key ^ (key >> 31)) * 0x9E3779B97F4A7C15u;
    }

private:
    std::unordered_map<std::string, std::uint64_t> folders_; // as written -> made canonical
};

} // namespace

std::string WebOutputPath(const std::string& photo, const std::string& outputDir, const std::string& suffix,
                          std::string_view extension) {
    if (outputDir.empty()) {
        return WebVersionName(photo, suffix, extension);
    }
    // The photo's name without its extension, the suffix and the extension, in one allocation: a
    // list of a million photos plans each of them.
    const std::string_view name = SplitPath(photo).second;
    const std::string_view stem = name.substr(0, std::min(name.find_last_of('.'), name.size()));
    std::string path;
    path.reserve(outputDir.size() + 1 + stem.size() + suffix.size() + extension.size());
    path += outputDir;
    if (!path.ends_with('/')) {
        path += '/';
    }
    path += stem;
    path += suffix;
    path += extension;
    return path;
}
namespace {

// One version per size; with several, each name ends in "-<size>" ("-640", "-1200x630").
std::vector<PlannedVersion> VersionsOf(const std::string& photo, const std::string& folder,
                                       const JobSettings& settings) {
    std::vector<PlannedVersion> versions;
    for (const WebSize& size : settings.sizes) {
        const std::string suffix =
            settings.sizes.size() > 1 ? settings.suffix + "-" + size.Text() : settings.suffix;
        versions.push_back({size, WebOutputPath(photo, folder, suffix, settings.format->extension)});
    }
    return versions;
}

// What the plan needs of a photo's file.
struct PhotoFile {
    bool found = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool regular = false;
    std::int64_t bytes = 0;
};

// The files of a window's photos, looked up on several threads: on a list of a million photos the
// system's lookups are half of the plan's time.
std::vector<PhotoFile> LookUpPhotos(const std::vector<BatchInput>& inputs, int threads) {
    std::vector<PhotoFile> files(inputs.size());
    const auto lookUp = [&](std::size_t begin, std::size_t end) {
        PhotoStats stats;
        for (std::size_t i = begin; i < end; ++i) {
            const BatchInput& input = inputs[i];
            struct stat info {};
            if (input.failure.empty() && input.refusal.empty() && stats.Stat(input.photo, info)) {
                files[i] = {true, info.st_dev, info.st_ino, S_ISREG(info.st_mode),
                            static_cast<std::int64_t>(info.st_size)};
            }
        }
    };
    // Below a few thousand photos a thread costs more than it saves.
    constexpr std::size_t kPhotosPerThread = 2048;
    const std::size_t parts = std::clamp<std::size_t>(inputs.size() / kPhotosPerThread, 1,
                                                      static_cast<std::size_t>(std::max(threads, 1)));
    std::vector<std::thread> pool;
    for (std::size_t part = 1; part < parts; ++part) {
        pool.emplace_back(lookUp, inputs.size() * part / parts, inputs.size() * (part + 1) / parts);
    }
    lookUp(0, inputs.size() / parts);
    for (std::thread& thread : pool) {
        thread.join();
    }
    return files;
}

std::uint64_t FileHash(dev_t device, ino_t inode) {
    std::uint64_t hash = (static_cast<std::uint64_t>(device) ^ 0xcbf29ce484222325u) * 0x9E3779B97F4A7C15u;
    hash = (hash ^ static_cast<std::uint64_t>(inode)) * 0x9E3779B97F4A7C15u;
    return hash ^ (hash >> 29);
}

// Whether the output name leads to one of the batch's photos met so far.
bool IsOneOfThePhotos(const std::string& output, const SeenIds& photoFiles) {
    struct stat info {};
    return ::stat(output.c_str(), &info) == 0 && photoFiles.Contains(FileHash(info.st_dev, info.st_ino));
}

bool Exists(const std::string& output, MissingFolders& missingFolders) {
    struct stat info {};
    return !missingFolders.Missing(SplitPath(output).first) && ::lstat(output.c_str(), &info) == 0;
}

// Marks the versions whose output is there already; the photo is skipped when nothing is left to
// make, or when an output name leads to one of the photos.
void CheckOutputs(BatchJob& job, const JobSettings& settings, const SeenIds& photoFiles,
                  MissingFolders& missingFolders) {
    bool missing = false;
    for (PlannedVersion& version : job.versions) {
        if (!Exists(version.output, missingFolders)) {
            missing = true;
            continue;
        }
        // Through a link, the file the output name leads to.
        if (IsOneOfThePhotos(version.output, photoFiles)) {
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

// The share kept for an output name, with the mark of a name taken.
constexpr std::uint32_t kTaken = 1u << 31;
// The share of a folder that could not be read: every one.
constexpr std::uint32_t kEveryShare = 0;

std::string TakenEarlierText(const BatchJob& job) {
    return job.Output() + " est déjà le nom de la version web d'une photo donnée plus haut : deux photos "
                          "de cette exécution mènent à ce nom";
}

} // namespace

BatchPlanner::BatchPlanner(const JobSettings& settings, PlanShare share, int threads)
    : settings_(settings), share_(std::move(share)), threads_(threads),
      photos_(share_.count > 1 ? SeenIds::Values::Kept : SeenIds::Values::None),
      outputs_(SeenIds::Values::Kept), photoFiles_(SeenIds::Values::None) {}

BatchPlan BatchPlanner::Plan(std::vector<BatchInput> inputs) {
    BatchPlan plan;
    plan.jobs.reserve(inputs.size());
    // Jobs of this window met in an earlier one: skipped, in that photo's share.
    std::vector<std::pair<int, std::uint32_t>> metBefore;
    {
        std::unordered_map<std::uint64_t, std::size_t> firstOfEntry;
        firstOfEntry.reserve(inputs.size());
        FolderIds folderIds;
        const std::vector<PhotoFile> files = LookUpPhotos(inputs, threads_);
        std::size_t at = 0;
        std::string lastSubfolder;
        std::string folder = settings_.outputDir;
        for (BatchInput& input : inputs) {
            const bool readable = input.failure.empty() && input.refusal.empty();
            const std::optional<EntryKey> entry = readable ? EntryOf(input, folderIds) : std::nullopt;
            BatchJob job;
            if (const PhotoFile& file = files[at++]; file.found) {
                photoFiles_.Insert(FileHash(file.device, file.inode));
                job.photoBytes = file.regular ? file.bytes : 0;
            }
            if (!settings_.outputDir.empty() && input.subfolder != lastSubfolder) {
                lastSubfolder = input.subfolder;
                folder = (fs::path(settings_.outputDir) / input.subfolder).string();
            }
            job.versions = VersionsOf(input.photo, folder, settings_);
            job.photo = std::move(input.photo);
            job.unreadFolder = !input.failure.empty();
            job.failure = job.unreadFolder ? std::move(input.failure) : std::move(input.refusal);
            job.subfolder = std::move(input.subfolder);
            job.identity = entry ? Identity(*entry) : 0;
            job.folder = std::move(input.folder);
            job.name = std::move(input.name);
            // A photo met again shares the output of its first appearance, and so is converted once.
            if (job.identity != 0) {
                const auto [first, fresh] = firstOfEntry.try_emplace(job.identity, plan.jobs.size());
                if (!fresh) {
                    const BatchJob& firstJob = plan.jobs[first->second];
                    job.versions = firstJob.versions;
                    job.folder = firstJob.folder;
                    job.name = firstJob.name;
                    job.subfolder = firstJob.subfolder;
                } else if (const SeenIds::Inserted seen = photos_.Insert(job.identity); !seen.fresh) {
                    job.skipReason = "déjà donnée plus haut dans cette exécution : convertie une seule fois";
                    metBefore.emplace_back(static_cast<int>(plan.jobs.size()),
                                           seen.value != nullptr ? *seen.value : 1);
                }
            }
            plan.jobs.push_back(std::move(job));
        }
    }
    // A list of a hundred thousand photos is not kept twice.
    std::vector<BatchInput>().swap(inputs);
    std::vector<bool> metEarlier(plan.jobs.size(), false);
    for (const auto& [i, share] : metBefore) {
        metEarlier[static_cast<std::size_t>(i)] = true;
    }

    NameKeys keys;
    MissingFolders missingFolders;
    std::unordered_map<std::uint64_t, int> groupOfOutput;
    groupOfOutput.reserve(plan.jobs.size());
    std::vector<std::uint32_t> groupShares;
    std::vector<std::uint64_t> groupKeys;
    std::vector<bool> takenBefore; // by group: an earlier window's photo took its name
    std::size_t nextMetBefore = 0;
    const auto newGroup = [&](int job, std::uint32_t share, std::uint64_t key) {
        plan.groups.push_back({job});
        groupShares.push_back(share);
        groupKeys.push_back(key);
        takenBefore.push_back(false);
        return static_cast<int>(plan.groups.size()) - 1;
    };
    const auto shareOf = [&](const BatchJob& job) {
        return share_.count > 1 ? static_cast<std::uint32_t>(share_.of(job)) : 1u;
    };
    for (int i = 0; i < static_cast<int>(plan.jobs.size()); ++i) {
        BatchJob& job = plan.jobs[static_cast<std::size_t>(i)];
        if (nextMetBefore < metBefore.size() && metBefore[nextMetBefore].first == i) {
            newGroup(i, metBefore[nextMetBefore++].second, 0);
            continue;
        }
        if (!job.failure.empty()) {
            newGroup(i, job.unreadFolder ? kEveryShare : shareOf(job), 0);
            continue;
        }
        CheckOutputs(job, settings_, photoFiles_, missingFolders);
        const std::uint64_t key = keys.Of(job.Output());
        if (const auto it = groupOfOutput.find(key); it != groupOfOutput.end()) {
            const std::size_t group = static_cast<std::size_t>(it->second);
            if (takenBefore[group]) {
                job.failure = TakenEarlierText(job);
            }
            plan.groups[group].push_back(i);
            continue;
        }
        const std::uint32_t share = shareOf(job);
        const SeenIds::Inserted claim = outputs_.Insert(key, share);
        if (claim.fresh) {
            groupOfOutput.emplace(key, newGroup(i, share, key));
            continue;
        }
        std::uint32_t* claimed = claim.value;
        // Met in an earlier window: its share, and taken or not.
        const int group = newGroup(i, *claimed & ~kTaken, key);
        groupOfOutput.emplace(key, group);
        if ((*claimed & kTaken) != 0) {
            takenBefore[static_cast<std::size_t>(group)] = true;
            job.failure = TakenEarlierText(job);
        }
    }
    // The photos met in this window, in their group's share.
    for (std::size_t g = 0; share_.count > 1 && g < plan.groups.size(); ++g) {
        for (const int i : plan.groups[g]) {
            const BatchJob& job = plan.jobs[static_cast<std::size_t>(i)];
            if (job.identity != 0 && !metEarlier[static_cast<std::size_t>(i)]) {
                if (std::uint32_t* share = photos_.Find(job.identity)) {
                    *share = groupShares[g];
                }
            }
        }
    }
    lastKeys_.clear();
    if (share_.count == 1) {
        lastKeys_ = std::move(groupKeys);
        return plan;
    }
    // This share's groups, renumbered.
    BatchPlan share;
    std::vector<int> newIndex(plan.jobs.size(), -1);
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        if (groupShares[g] != kEveryShare && groupShares[g] != static_cast<std::uint32_t>(share_.index)) {
            continue;
        }
        for (int& i : plan.groups[g]) {
            newIndex[static_cast<std::size_t>(i)] = 1;
        }
    }
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        if (newIndex[i] >= 0) {
            newIndex[i] = static_cast<int>(share.jobs.size());
            share.jobs.push_back(std::move(plan.jobs[i]));
        }
    }
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        if (newIndex[static_cast<std::size_t>(plan.groups[g].front())] < 0) {
            continue;
        }
        for (int& i : plan.groups[g]) {
            i = newIndex[static_cast<std::size_t>(i)];
        }
        share.groups.push_back(std::move(plan.groups[g]));
        lastKeys_.push_back(groupKeys[g]);
    }
    return share;
}

void BatchPlanner::Settle(const std::vector<bool>& taken) {
    for (std::size_t g = 0; g < taken.size() && g < lastKeys_.size(); ++g) {
        if (taken[g] && lastKeys_[g] != 0) {
            if (std::uint32_t* claimed = outputs_.Find(lastKeys_[g])) {
                *claimed |= kTaken;
            }
        }
    }
}

BatchPlan PlanBatch(const JobSettings& settings, std::vector<BatchInput> inputs) {
    return BatchPlanner(settings).Plan(std::move(inputs));
}

} // namespace varnelio
