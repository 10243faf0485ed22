#include "BatchPlan.h"

#include "WebExport.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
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

std::optional<EntryKey> EntryOf(const BatchInput& input) {
    if (input.folder) {
        return EntryKey{input.folder->device, input.folder->inode, input.name};
    }
    const fs::path path(input.photo);
    struct stat folder {};
    if (!path.has_filename() ||
        ::stat(path.has_parent_path() ? path.parent_path().c_str() : ".", &folder) != 0) {
        return std::nullopt;
    }
    return EntryKey{folder.st_dev, folder.st_ino, path.filename().string()};
}

// The key of a file name: its folder, made absolute and canonical (links and "..", looked up once per
// folder), followed by its own name.
class NameKeys {
public:
    std::string Key(const std::string& path) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(path, ec);
        const fs::path folder = absolute.parent_path();
        auto [it, fresh] = folders_.try_emplace(folder.native());
        if (fresh) {
            const fs::path canonical = fs::weakly_canonical(folder, ec);
            it->second = ec ? folder.lexically_normal() : canonical;
        }
        return (it->second / absolute.filename()).native();
    }

private:
    std::unordered_map<std::string, fs::path> folders_;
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
    return (fs::path(outputDir) / fs::path(web).filename()).string();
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

// Whether the output name leads to one of the batch's photos.
bool IsOneOfThePhotos(const std::string& output, const std::set<FileId>& photos) {
    struct stat info {};
    return ::stat(output.c_str(), &info) == 0 && photos.contains({info.st_dev, info.st_ino});
}

bool Exists(const std::string& output) {
    struct stat info {};
    return ::lstat(output.c_str(), &info) == 0;
}

// Marks the versions whose output is there already; the photo is skipped when nothing is left to
// make, or when an output name leads to one of the photos.
void CheckOutputs(BatchJob& job, const JobSettings& settings, const std::set<FileId>& photos) {
    bool missing = false;
    for (PlannedVersion& version : job.versions) {
        if (!Exists(version.output)) {
            missing = true;
            continue;
        }
        // Through a link, the file the output name leads to.
        if (IsOneOfThePhotos(version.output, photos)) {
            job.skipReason = version.output + " est l'une des photos";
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

BatchPlan PlanBatch(const JobSettings& settings, const std::vector<BatchInput>& inputs) {
    BatchPlan plan;
    std::set<FileId> photos;
    std::map<EntryKey, std::size_t> firstOfEntry;
    plan.jobs.reserve(inputs.size());
    for (const BatchInput& input : inputs) {
        BatchJob job;
        job.photo = input.photo;
        job.failure = input.failure;
        job.folder = input.folder;
        job.name = input.name;
        struct stat info {};
        if (input.failure.empty() && ::stat(input.photo.c_str(), &info) == 0) {
            photos.emplace(info.st_dev, info.st_ino);
            job.photoBytes = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
        }
        const std::string folder =
            settings.outputDir.empty() ? "" : (fs::path(settings.outputDir) / input.subfolder).string();
        job.versions = VersionsOf(input.photo, folder, settings);
        // A photo met again shares the output of its first appearance, and so is converted once.
        if (const std::optional<EntryKey> entry = EntryOf(input); entry && input.failure.empty()) {
            const auto [first, fresh] = firstOfEntry.try_emplace(*entry, plan.jobs.size());
            if (!fresh) {
                const BatchJob& firstJob = plan.jobs[first->second];
                job.versions = firstJob.versions;
                job.folder = firstJob.folder;
                job.name = firstJob.name;
            }
        }
        plan.jobs.push_back(std::move(job));
    }

    NameKeys keys;
    std::unordered_map<std::string, int> groupOfOutput;
    for (int i = 0; i < static_cast<int>(plan.jobs.size()); ++i) {
        BatchJob& job = plan.jobs[static_cast<std::size_t>(i)];
        if (!job.failure.empty()) {
            plan.groups.push_back({i});
            continue;
        }
        CheckOutputs(job, settings, photos);
        const auto [it, fresh] =
            groupOfOutput.try_emplace(keys.Key(job.Output()), static_cast<int>(plan.groups.size()));
        if (fresh) {
            plan.groups.emplace_back();
        }
        plan.groups[static_cast<std::size_t>(it->second)].push_back(i);
    }
    return plan;
}

} // namespace varnelio
