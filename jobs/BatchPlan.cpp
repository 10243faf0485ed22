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
        job.output = WebOutputPath(input.photo, folder, settings.suffix, settings.output->extension);
        // A photo met again shares the output of its first appearance, and so is converted once.
        if (const std::optional<EntryKey> entry = EntryOf(input); entry && input.failure.empty()) {
            const auto [first, fresh] = firstOfEntry.try_emplace(*entry, plan.jobs.size());
            if (!fresh) {
                const BatchJob& firstJob = plan.jobs[first->second];
                job.output = firstJob.output;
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
        struct stat info {};
        if (::lstat(job.output.c_str(), &info) == 0) {
            // Through a link, the file the output name leads to.
            const bool followed = ::stat(job.output.c_str(), &info) == 0;
            if (followed && photos.contains({info.st_dev, info.st_ino})) {
                job.skipReason = job.output + " est l'une des photos";
            } else if (!settings.overwrite) {
                job.skipReason = OutputExistsReason(job.output);
            }
        }
        const auto [it, fresh] =
            groupOfOutput.try_emplace(keys.Key(job.output), static_cast<int>(plan.groups.size()));
        if (fresh) {
            plan.groups.emplace_back();
        }
        plan.groups[static_cast<std::size_t>(it->second)].push_back(i);
    }
    return plan;
}

} // namespace varnelio
