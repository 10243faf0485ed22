/*
 * Gathers a run's inputs in windows: the walked arguments make the first one, then each call takes
 * one window from the current list, moving to the next list when a reader has nothing left.
 */
#include "cli/BatchInputs.h"

#include "jobs/PhotoWalk.h"

namespace varnelio {

BatchInputs::BatchInputs(const BatchOptions& options) : options_(options), folders_(options.base) {
    for (const std::string& list : options.fileLists) {
        lists_.push_back(std::make_unique<FileListReader>(list, options.nullSeparated));
        lists_.back()->CheckAhead();
    }
}

bool BatchInputs::Next(std::vector<BatchInput>& window) {
    window.clear();
    if (!argumentsGiven_) {
        argumentsGiven_ = true;
        window = CollectPhotos(options_.photos, options_.recursive, options_);
        ended_ = lists_.empty();
        if (!window.empty()) {
            return true;
        }
    }
    for (; list_ < lists_.size(); ++list_) {
        if (lists_[list_]->Next(window, kListWindowEntries, kListWindowBytes)) {
            if (!options_.outputDir.empty()) {
                for (BatchInput& input : window) {
                    folders_.Place(input);
                }
            }
            // False when another list follows, even an empty one; the run then ends at the next
            // call, which returns false.
            ended_ = list_ + 1 == lists_.size() && lists_[list_]->AtEnd();
            return true;
        }
    }
    ended_ = true;
    return false;
}

} // namespace varnelio
