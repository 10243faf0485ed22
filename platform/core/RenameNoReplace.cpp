/*
 * Moves a file to a free name by trying renameat2 first, then a hard link followed by removal of
 * the old name. The link step is reached only when the caller starts there or the rename is not
 * offered; a taken name or a real error returns at once.
 */
#include "platform/core/RenameNoReplace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace varnelio {

namespace {

std::atomic<void (*)()> betweenLinkAndUnlink{nullptr};

// These errors mean that the call or its flag is not supported, not that this particular move went
// wrong.
bool NotOffered(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

void SetBetweenLinkAndUnlinkForTests(void (*hook)()) {
    betweenLinkAndUnlink.store(hook);
}

MoveResult MoveWithoutReplacing(int folder, const char* from, const char* to, MoveMethod first) {
    if (first == MoveMethod::None) {
        return MoveResult::Unsupported;
    }
    if (first == MoveMethod::Rename) {
        if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) {
            return MoveResult::Moved;
        }
        if (errno == EEXIST) {
            return MoveResult::NameTaken;
        }
        if (!NotOffered(errno)) {
            return MoveResult::Failed;
        }
    }
    // linkat refuses an existing target, which gives the same guarantee as RENAME_NOREPLACE. Until
    // the old name is removed, the file has both names.
    if (::linkat(folder, from, folder, to, 0) != 0) {
        if (errno == EEXIST) {
            return MoveResult::NameTaken;
        }
        // A file system without hard links says EPERM (FAT, exFAT) or that it cannot.
        return errno == EPERM || NotOffered(errno) ? MoveResult::Unsupported : MoveResult::Failed;
    }
    if (void (*hook)() = betweenLinkAndUnlink.load()) {
        hook();
    }
    if (::unlinkat(folder, from, 0) != 0) {
        // Taking the new name back can overwrite errno, so the reason for the first failure is
        // saved and restored for the caller.
        const int error = errno;
        ::unlinkat(folder, to, 0);
        errno = error;
        return MoveResult::Failed;
    }
    return MoveResult::Moved;
}

} // namespace varnelio
