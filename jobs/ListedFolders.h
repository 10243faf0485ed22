#pragma once
// Where a photo named in a list goes under an output folder, as tar, cpio and rsync --files-from
// place the files of a list: a relative path keeps its folders ("2019/été/a.jpg" is written to
// "<output>/2019/été/a_web.jpg"); an absolute one keeps those below the base folder when one is
// given (--base), and none otherwise.
//
//   const ListedFolders folders(options.base);            // "" for no base
//   folders.Place(input);   // sets input.subfolder, or input.refusal for a path it cannot place
//
// Paths are compared as written, "." and ".." taken away ("a/./b/../c.jpg" is "a/c.jpg"): a path
// that climbs above the current folder, or lies outside the base, has no place under the output
// folder and fails in French.

#include "jobs/PhotoWalk.h"

#include <filesystem>
#include <string>

namespace varnelio {

class ListedFolders {
public:
    explicit ListedFolders(const std::string& base);

    void Place(BatchInput& input) const;

private:
    std::filesystem::path base_; // absolute and normal; empty for none
    std::filesystem::path current_;
};

} // namespace varnelio
