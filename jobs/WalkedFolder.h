#pragma once
// A folder a walk went through, kept as its own name under the folder above it (never as a whole
// path, so that a deep tree costs the names of its folders once), with the identity it had then.
//
//   std::shared_ptr<const WalkedFolder> folder = ...;      // from the walk (PhotoWalk.h)
//   folder->Path();                                         // "photos/2019/été"
//   UniqueFd fd = OpenWalkedFolder(*folder);                // the same folder, or errno says why
//
// Opening it again goes down from the folder given as an argument, name by name, following no
// link and checking each folder's identity: a folder moved away or replaced by a link since the
// walk is not opened (ESTALE, ELOOP, ENOTDIR), so nothing meant for it goes elsewhere.

#include "platform/core/UniqueFd.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace varnelio {

struct WalkedFolder {
    std::shared_ptr<const WalkedFolder> parent; // null for the folder given as an argument
    std::string name;                           // the argument as given, or the name in the parent
    dev_t device = 0;
    ino_t inode = 0;

    std::string Path() const;
    // The path below the argument's folder: "" for that folder itself.
    std::string Subfolder() const;
};

UniqueFd OpenWalkedFolder(const WalkedFolder& folder);

} // namespace varnelio
