#include "jobs/BatchPlan.h"

#include "jobs/FailureText.h"
#include "jobs/MemoryBudget.h"
#include "jobs/MemoryGate.h"
#include "jobs/PhotoFacts.h"
#include "pipeline/VersionShape.h"
#include "platform/core/FilePaths.h"
#include "platform/core/FileStatus.h"
#include "platform/core/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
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
// than by their whole path, which lists give folder by folder. With their identity: an output
// name that leads to one of the photos is found by it.
class PhotoStats {
public:
    bool Stat(const std::string& photo, struct stat& info) {
        const auto [folder, name] = SplitFolderAndName(photo);
        if (name.empty()) {
            return ::stat(photo.c_str(), &info) == 0;
        }
        if (!folderFd_ || folder != folder_) {
            folder_ = folder;
            folderFd_ = UniqueFd(
                ::openat(AT_FDCWD, folder.empty() ? "." : folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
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
    const auto [folderPath, name] = SplitFolderAndName(input.photo);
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
            it->second = PathStatus(folder.empty() ? "." : it->first.c_str(), &info) != 0 &&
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
        const auto [folderPath, name] = SplitFolderAndName(path);
        auto [it, fresh] = folders_.try_emplace(std::string(folderPath));
        if (fresh) {
            std::error_code ec;
            const fs::path folder = fs::absolute(PathOf(folderPath.empty() ? "." : folderPath), ec);
            const fs::path canonical = fs::weakly_canonical(folder, ec);
            it->second = NameHash((ec ? folder.lexically_normal() : canonical).string() + '/');
        }
        const std::uint64_t key = NameHash(name, it->second);
        return (key ^ (key >> 31)) * 0x9E3779B97F4A7C15u;
    }

private:
    std::unordered_map<std::string, std::uint64_t> folders_; // as written -> made canonical
};

} // namespace

std::string_view PhotoStem(std::string_view photo) {
    const std::string_view name = SplitFolderAndName(photo).second;
    return name.substr(0, std::min(name.find_last_of('.'), name.size()));
}

std::string WebOutputPath(std::string_view photo, const std::string& outputDir, std::string_view name,
                          std::string_view extension) {
    // The folder, the name and the extension, in one allocation: a list of a million photos plans
    // each of them.
    const std::string_view folder =
        outputDir.empty() ? SplitFolderAndName(photo).first : std::string_view(outputDir);
    const bool inFolder = !outputDir.empty() || LastPathDelimiter(photo) != std::string_view::npos;
    std::string path;
    path.reserve(folder.size() + 1 + name.size() + extension.size());
    path += folder;
    if (inFolder && !path.empty() && !IsPathDelimiter(path.back())) {
        path += PathSeparatorFor(folder);
    }
    path += name;
    path += extension;
    return path;
}
namespace {

// One version per size, named by the template; with several, a name without {taille} ends in
// "-<size>" ("-640", "-1200x630"). `facts`: the photo as read for the template, null when it
// needs none or the photo could not be read.
std::vector<PlannedVersion> VersionsOf(const std::string& photo, const std::string& folder,
                                       const JobSettings& settings, const PhotoFacts* facts) {
    NameFields fields;
    fields.nom = PhotoStem(photo);
    fields.qualite = settings.quality;
    fields.format = settings.format->name;
    fields.photoRead = facts != nullptr;
    if (facts != nullptr) {
        fields.date = facts->date;
    }
    const bool sizeAdded = settings.sizes.size() > 1 && !settings.name.Uses(NameField::Taille);
    std::vector<PlannedVersion> versions;
    const bool sizeNamed = sizeAdded || settings.name.Uses(NameField::Taille);
    for (const WebSize& size : settings.sizes) {
        if (sizeNamed) {
            fields.taille = size.Text();
        }
        if (facts != nullptr) {
            const VersionShape shape = ShapeOf(facts->stored, facts->stored, facts->turn, size, settings);
            fields.size = UprightSize(shape.size, facts->turn);
        }
        std::string name = settings.name.Expand(fields);
        if (sizeAdded) {
            name += "-" + fields.taille;
        }
        versions.push_back({size, WebOutputPath(photo, folder, name, settings.format->extension)});
    }
    return versions;
}

// Below a few thousand photos a thread costs more than it saves, and past four the plan's own
// steps are most of what is left.
constexpr std::size_t kPhotosPerThread = 2048;
constexpr int kMostThreads = 4;

// Runs `part(begin, end)` over [0, count) cut into ranges of at least `perThread`, on up to
// `threads` threads, at most `mostThreads`: on a list of a million photos the system's lookups and
// the paths' strings are most of the plan's time.
void InParts(std::size_t count, int threads, const std::function<void(std::size_t, std::size_t)>& part,
             std::size_t perThread = kPhotosPerThread, int mostThreads = kMostThreads) {
    const std::size_t parts = std::clamp<std::size_t>(
        count / perThread, 1, static_cast<std::size_t>(std::clamp(threads, 1, std::max(mostThreads, 1))));
    // What a part threw (memory running out) is thrown again here, once every part is over.
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](std::size_t i) {
        try {
            part(count * i / parts, count * (i + 1) / parts);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    std::size_t inline_ = parts;
    for (std::size_t i = 1; i < parts; ++i) {
        try {
            pool.emplace_back(run, i);
        } catch (const std::system_error&) {
            inline_ = i; // no thread to be had: the rest here
            break;
        }
    }
    run(0);
    for (std::size_t i = inline_; i < parts; ++i) {
        run(i);
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

std::uint64_t FileHash(dev_t device, ino_t inode) {
    std::uint64_t hash = (static_cast<std::uint64_t>(device) ^ 0xcbf29ce484222325u) * 0x9E3779B97F4A7C15u;
    hash = (hash ^ static_cast<std::uint64_t>(inode)) * 0x9E3779B97F4A7C15u;
    return hash ^ (hash >> 29);
}

bool Exists(const std::string& output, MissingFolders& missingFolders) {
    struct stat info {};
    return !missingFolders.Missing(SplitFolderAndName(output).first) &&
           FileStatusAt(AT_FDCWD, output.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// A photo as its name template needs it read, or why it could not be.
struct NamedPhoto {
    std::optional<PhotoFacts> facts;
    std::string failure;
};

// The photos of a window read for their names, a few to a thread on every thread (a photo's
// headers cost far more than its lookup), each reader within the memory conversions share.
std::vector<NamedPhoto> ReadForNames(const std::vector<BatchInput>& inputs, const JobSettings& settings,
                                     int threads) {
    std::vector<NamedPhoto> named(inputs.size());
    MemoryGate gate(ConversionMemoryBudget().bytes);
    InParts(
        inputs.size(), threads,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const BatchInput& input = inputs[i];
                if (!input.failure.empty() || !input.refusal.empty()) {
                    continue;
                }
                BatchJob job;
                job.photo = input.photo;
                job.folder = input.folder;
                job.name = input.name;
                try {
                    named[i].facts = ReadPhotoFacts(job, settings, gate);
                } catch (...) {
                    named[i].failure = CurrentFailureText();
                }
            }
        },
        8, threads);
    return named;
}

// A window's jobs as their inputs give them, each on its own: the photo's file, its identity and
// its outputs' paths. The file's identity is given in `fileIds` (0: none).
std::vector<BatchJob> MakeJobs(std::vector<BatchInput>& inputs, const JobSettings& settings, int threads,
                               std::vector<std::uint64_t>& fileIds) {
    std::vector<BatchJob> jobs(inputs.size());
    fileIds.assign(inputs.size(), 0);
    const std::vector<NamedPhoto> named =
        settings.name.NeedsPhoto() ? ReadForNames(inputs, settings, threads) : std::vector<NamedPhoto>();
    InParts(inputs.size(), threads, [&](std::size_t begin, std::size_t end) {
        FolderIds folderIds;
        PhotoStats stats;
        std::string lastSubfolder;
        std::string folder = settings.outputDir;
        for (std::size_t i = begin; i < end; ++i) {
            BatchInput& input = inputs[i];
            BatchJob& job = jobs[i];
            const bool readable = input.failure.empty() && input.refusal.empty();
            struct stat info {};
            if (readable && stats.Stat(input.photo, info)) {
                fileIds[i] = FileHash(info.st_dev, info.st_ino);
                job.photoBytes = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
            }
            const std::optional<EntryKey> entry = readable ? EntryOf(input, folderIds) : std::nullopt;
            if (!settings.outputDir.empty() && input.subfolder != lastSubfolder) {
                lastSubfolder = input.subfolder;
                folder = JoinPath(settings.outputDir, input.subfolder);
            }
            const NamedPhoto* naming = named.empty() ? nullptr : &named[i];
            job.versions = VersionsOf(input.photo, folder, settings,
                                      naming != nullptr && naming->facts ? &*naming->facts : nullptr);
            job.photo = std::move(input.photo);
            job.unreadFolder = !input.failure.empty();
            job.failure = job.unreadFolder ? std::move(input.failure) : std::move(input.refusal);
            // A photo that cannot be read cannot be named: it fails as its conversion would.
            if (job.failure.empty() && naming != nullptr && !naming->failure.empty()) {
                job.failure = naming->failure;
            }
            job.subfolder = std::move(input.subfolder);
            job.identity = entry ? Identity(*entry) : 0;
            job.folder = std::move(input.folder);
            job.name = std::move(input.name);
        }
    });
    return jobs;
}

// Each job's output name key, and whether its versions' outputs are there (to be looked at more
// closely), looked up on several threads.
void LookUpOutputs(std::vector<BatchJob>& jobs, int threads, std::vector<std::uint64_t>& keys,
                   std::vector<std::uint8_t>& someThere) {
    keys.assign(jobs.size(), 0);
    someThere.assign(jobs.size(), 0);
    InParts(jobs.size(), threads, [&](std::size_t begin, std::size_t end) {
        NameKeys names;
        MissingFolders missingFolders;
        for (std::size_t i = begin; i < end; ++i) {
            const BatchJob& job = jobs[i];
            if (!job.failure.empty() || !job.skipReason.empty()) {
                continue;
            }
            keys[i] = names.Of(job.Output());
            for (const PlannedVersion& version : job.versions) {
                someThere[i] = someThere[i] || Exists(version.output, missingFolders);
            }
        }
    });
}

// Whether the output name leads to one of the batch's photos met so far.
bool IsOneOfThePhotos(const std::string& output, const SeenIds& photoFiles) {
    struct stat info {};
    return ::stat(output.c_str(), &info) == 0 && photoFiles.Contains(FileHash(info.st_dev, info.st_ino));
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
        // A folder, a pipe or a device under the output's name is no web version done: it is in
        // the way.
        if (std::string inTheWay = InTheWayReason(version.output); !inTheWay.empty()) {
            job.failure = std::move(inTheWay);
            return;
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

// How many photos ahead the seen tables' slots are asked for.
constexpr std::size_t kPrefetchAhead = 16;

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
    // Jobs of this window met in an earlier one: skipped, in that photo's share.
    std::vector<std::pair<int, std::uint32_t>> metBefore;
    std::vector<std::uint64_t> fileIds;
    plan.jobs = MakeJobs(inputs, settings_, threads_, fileIds);
    {
        std::unordered_map<std::uint64_t, std::size_t> firstOfEntry;
        firstOfEntry.reserve(plan.jobs.size());
        for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
            if (const std::size_t ahead = i + kPrefetchAhead; ahead < plan.jobs.size()) {
                photoFiles_.Prefetch(fileIds[ahead]);
                photos_.Prefetch(plan.jobs[ahead].identity);
            }
            BatchJob& job = plan.jobs[i];
            if (fileIds[i] != 0) {
                photoFiles_.Insert(fileIds[i]);
            }
            if (job.identity == 0) {
                continue;
            }
            // A photo met again shares the output of its first appearance, and so is converted once.
            const auto [first, fresh] = firstOfEntry.try_emplace(job.identity, i);
            if (!fresh) {
                const BatchJob& firstJob = plan.jobs[first->second];
                job.versions = firstJob.versions;
                job.folder = firstJob.folder;
                job.name = firstJob.name;
                job.subfolder = firstJob.subfolder;
            } else if (const SeenIds::Inserted seen = photos_.Insert(job.identity); !seen.fresh) {
                job.skipReason = "déjà donnée plus haut dans cette exécution : convertie une seule fois";
                metBefore.emplace_back(static_cast<int>(i), seen.value != nullptr ? *seen.value : 1);
            }
        }
    }
    // A list of a hundred thousand photos is not kept twice.
    std::vector<BatchInput>().swap(inputs);
    std::vector<bool> metEarlier(plan.jobs.size(), false);
    for (const auto& [i, share] : metBefore) {
        metEarlier[static_cast<std::size_t>(i)] = true;
    }

    std::vector<std::uint64_t> keys;
    std::vector<std::uint8_t> someThere;
    LookUpOutputs(plan.jobs, threads_, keys, someThere);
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
        if (const std::size_t ahead = static_cast<std::size_t>(i) + kPrefetchAhead; ahead < keys.size()) {
            outputs_.Prefetch(keys[ahead]);
        }
        BatchJob& job = plan.jobs[static_cast<std::size_t>(i)];
        if (nextMetBefore < metBefore.size() && metBefore[nextMetBefore].first == i) {
            newGroup(i, metBefore[nextMetBefore++].second, 0);
            continue;
        }
        if (!job.failure.empty()) {
            newGroup(i, job.unreadFolder ? kEveryShare : shareOf(job), 0);
            continue;
        }
        if (someThere[static_cast<std::size_t>(i)] != 0) {
            CheckOutputs(job, settings_, photoFiles_, missingFolders);
        }
        const std::uint64_t key = keys[static_cast<std::size_t>(i)];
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
