#pragma once
// The photos of a run, a window at a time: those of the arguments (each photo, each folder walked)
// first, then the entries of each list in turn, read as the run goes, so that a list of any length
// costs the same memory. Under an output folder each listed photo keeps its folders
// (ListedFolders.h).
//
//   BatchInputs inputs(options);                  // UsageError: a list that is not one
//   std::vector<BatchInput> window;
//   while (inputs.Next(window)) { ... }            // UsageError: a wrong entry of a piped list
//
// Lists that can be read again (files) are checked whole before any folder is walked, so that one
// that is not a list stops the run before anything is done; a list from a pipe is checked as it
// comes.

#include "cli/BatchOptions.h"
#include "cli/FileList.h"
#include "jobs/ListedFolders.h"
#include "jobs/PhotoWalk.h"

#include <memory>
#include <vector>

namespace varnelio {

// A window of a list holds this many entries at most, or about this many bytes of paths.
inline constexpr std::size_t kListWindowEntries = 16384;
inline constexpr std::size_t kListWindowBytes = 4 << 20;

class BatchInputs {
public:
    explicit BatchInputs(const BatchOptions& options);

    // The next window (emptied first); false once every input was handed out.
    bool Next(std::vector<BatchInput>& window);
    // Whether every input was handed out: the run's number of photos is known.
    bool Ended() const { return ended_; }

private:
    const BatchOptions& options_;
    ListedFolders folders_;
    std::vector<std::unique_ptr<FileListReader>> lists_;
    std::size_t list_ = 0;
    bool argumentsGiven_ = false;
    bool ended_ = false;
};

} // namespace varnelio
