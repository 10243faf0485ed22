#pragma once
// The photos a batch is given: each argument as it stands, or, for a folder, the photos in it of a
// format of the settings' table (and in its subfolders when walking recursively).
//
//   std::vector<BatchInput> inputs = CollectPhotos({"a.jpg", "vacances/"}, true, settings);
//
// A walk goes through each folder in the byte order of the names, skips hidden files and folders
// (names starting with "."), does not follow links to folders (so it cannot loop), passes over
// files that are not photos, the tool's own outputs (those carrying the web-version mark, and
// names the settings' template gives, with the extension of any of the settings' output formats,
// with the photo they were made from beside them) and the settings' output folder. An argument is taken as it
// stands, whatever it is: the conversion reports what is wrong with it.
//
// The walk holds one descriptor and the names still to visit of each folder it is in, never whole
// paths, so its memory does not grow with the depth of the tree beyond those names; a folder with
// nothing left to visit is let go before its last subfolder is walked.

#include "jobs/JobSettings.h"
#include "jobs/WalkedFolder.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

struct BatchInput {
    std::string photo;
    // The folder holding the photo, relative to the walked folder ("" at its top and for an
    // argument): where its output goes under an output folder.
    std::string subfolder;
    std::string failure; // not empty: a folder that could not be read, named by `photo`
    // The folder a walk found the photo in, and the photo's name there; null for an argument.
    std::shared_ptr<const WalkedFolder> folder;
    std::string name;
    std::string refusal; // not empty: a photo that fails with this, unread (one a list cannot place)
};

// What a walk passed over besides hidden names and the tool's own outputs: for a summary that
// accounts for every file a person sees in the folders.
struct WalkTally {
    int otherFiles = 0; // regular files that are not photos by their name
};

std::vector<BatchInput> CollectPhotos(const std::vector<std::string>& arguments, bool recursive,
                                      const JobSettings& settings, WalkTally* tally = nullptr);

// Whether a walk may take a file of this name: an extension of the settings' photo formats, not
// hidden.
bool IsWalkedPhotoName(std::string_view name, const JobSettings& settings);

// Whether a name is one the template gives a version of a photo whose name without its extension
// `isStem` accepts (with "-<size>" of several sizes, and the extension of any of the formats): the
// walk passes over it only when that photo is beside it. A template without {nom}, or a name
// that would be its own photo's ({nom} alone), ties no name to a photo: the web-version mark
// alone tells those outputs.
bool IsOutputName(std::string_view name, const NameTemplate& names,
                  std::span<const OutputFormat* const> outputs,
                  const std::function<bool(std::string_view)>& isStem);

} // namespace varnelio
