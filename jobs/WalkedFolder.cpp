/*
 * Rebuilds a folder's path, or opens the folder again, from its chain of parents. The chain is
 * plain pointers, valid as long as the folder given is, since each folder shares ownership of its
 * parent.
 */
#include "jobs/WalkedFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace varnelio {

namespace {

// The folders from the argument down to this one; a loop, not a recursion, for deep trees.
std::vector<const WalkedFolder*> Chain(const WalkedFolder& folder) {
    std::vector<const WalkedFolder*> chain;
    for (const WalkedFolder* at = &folder; at != nullptr; at = at->parent.get()) {
        chain.push_back(at);
    }
    return {chain.rbegin(), chain.rend()};
}

std::string Joined(const std::vector<const WalkedFolder*>& chain, std::size_t first) {
    std::string path;
    for (std::size_t i = first; i < chain.size(); ++i) {
        // An argument given as "vacances/" or "/" already ends with the separator and gets no
        // second one.
        if (!path.empty() && !path.ends_with('/')) {
            path += '/';
        }
        path += chain[i]->name;
    }
    return path;
}

} // namespace

std::string WalkedFolder::Path() const {
    return Joined(Chain(*this), 0);
}

std::string WalkedFolder::Subfolder() const {
    return Joined(Chain(*this), 1);
}

UniqueFd OpenWalkedFolder(const WalkedFolder& folder) {
    UniqueFd fd;
    for (const WalkedFolder* step : Chain(folder)) {
        // The argument itself is taken as given, links included.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (step->parent ? O_NOFOLLOW : 0);
        // Each name is opened relative to the descriptor of the folder just checked; only the
        // argument starts from the current directory.
        UniqueFd next(::openat(step->parent ? fd.Get() : AT_FDCWD, step->name.c_str(), flags));
        struct stat info {};
        if (!next || ::fstat(next.Get(), &info) != 0) {
            return {};
        }
        // The identity is read from the opened descriptor, so what is compared is what the next
        // step uses.
        if (info.st_dev != step->device || info.st_ino != step->inode) {
            errno = ESTALE;
            return {};
        }
        fd = std::move(next);
    }
    return fd;
}

} // namespace varnelio
