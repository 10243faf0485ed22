#pragma once
// The photos a batch is given: each argument as it stands, or, for a folder, the photos in it of a
// format the batch reads (formats/PhotoFormats.h) (and in its subfolders when walking recursively).
//
//   std::vector<BatchInput> inputs = CollectPhotos({"a.jpg", "vacances/"}, true, "_web");
//
// A walk goes through each folder in the byte order of the names, skips hidden files and folders
// (names starting with "."), does not follow links to folders (so it cannot loop), passes over
// files that are not photos and the tool's own outputs (names ending in the suffix and ".jpg").
// An argument is taken as it stands, whatever it is: the conversion reports what is wrong with it.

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
};

std::vector<BatchInput> CollectPhotos(const std::vector<std::string>& arguments, bool recursive,
                                      std::string_view suffix);

// Whether a walk takes a file of this name: a photo extension, not hidden, not an output.
bool IsWalkedPhotoName(std::string_view name, std::string_view suffix);

} // namespace varnelio
