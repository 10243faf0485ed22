/*
 * Deletes the temporary files that stopped runs left in the folders a plan writes to. The folders
 * come from the outputs of the jobs that have not failed; the names found there are filtered by
 * the settings' extensions, then handed to RemoveStaleTemporaryFile, whose answers make the count.
 * The folders already seen are kept in the cleaner, so a run planned in windows has to keep the
 * same one, while the free function makes a new one at each call.
 */
#include "jobs/Leftovers.h"

#include "platform/core/FilePaths.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/UniqueFd.h"

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unordered_set>

namespace varnelio {

namespace {

// The temporary name of an output: the output's name (cut only when the whole would pass the
// system's limit) followed by ".<12 hex digits>.tmp".
bool IsOutputsTemporaryName(std::string_view name, const std::vector<std::string>& extensions) {
    if (!IsTemporaryFileName(name)) {
        return false;
    }
    // Only the length of this sample counts, 17 characters: "a_web.jpg.0123456789ab.tmp" leaves
    // "a_web.jpg".
    const std::string_view output =
        name.substr(0, name.size() - std::string_view(".0123456789ab.tmp").size());
    // At the system's limit the output's name may have been cut and its extension lost, so none is
    // asked for.
    if (name.size() == NAME_MAX) {
        return true;
    }
    for (const std::string& extension : extensions) {
        if (output.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

int RemoveIn(const std::string& folderPath, const std::vector<std::string>& extensions) {
    const UniqueFd folder(::openat(AT_FDCWD, folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A duplicate, because closedir closes the descriptor the listing took over, while the
    // removals below still need the folder open.
    const int listed = folder ? ::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0) : -1;
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return 0;
    }
    // Names are gathered before any is removed, so that the listing does not run over a folder
    // being changed.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(entries)) {
        if (IsOutputsTemporaryName(entry->d_name, extensions)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(entries);
    int removed = 0;
    for (const std::string& name : stale) {
        removed += RemoveStaleTemporaryFile(folder.Get(), name.c_str()) ? 1 : 0;
    }
    return removed;
}

} // namespace

int RemoveLeftovers(const std::vector<BatchJob>& jobs, const JobSettings& settings) {
    return LeftoverCleaner(settings).RemoveFor(jobs);
}

LeftoverCleaner::LeftoverCleaner(const JobSettings& settings) {
    extensions_.emplace_back(settings.format->extension);
    for (const OutputFormat* format : settings.outputFormats) {
        extensions_.emplace_back(format->extension);
    }
}

int LeftoverCleaner::RemoveFor(const std::vector<BatchJob>& jobs) {
    std::unordered_set<std::string>& folders = folders_;
    int removed = 0;
    for (const BatchJob& job : jobs) {
        if (!job.failure.empty()) {
            continue;
        }
        for (const PlannedVersion& version : job.versions) {
            const std::filesystem::path output = PathOf(version.output);
            const std::string folder = output.has_parent_path() ? output.parent_path().string() : ".";
            // The empty output is tested first, so that it does not mark "." as already looked
            // through.
            if (!version.output.empty() && folders.insert(folder).second) {
                removed += RemoveIn(folder, extensions_);
            }
        }
    }
    return removed;
}

} // namespace varnelio
