#include "RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace varnelio {

MoveResult MoveWithoutReplacing(int folder, const char* from, const char* to, MoveMethod first) {
    if (first == MoveMethod::Rename) {
        if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) {
            return MoveResult::Moved;
        }
        if (errno == EEXIST) {
            return MoveResult::NameTaken;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return MoveResult::Failed;
        }
    }
    if (::linkat(folder, from, folder, to, 0) != 0) {
        return errno == EEXIST ? MoveResult::NameTaken : MoveResult::Failed;
    }
    ::unlinkat(folder, from, 0);
    return MoveResult::Moved;
}

} // namespace varnelio
