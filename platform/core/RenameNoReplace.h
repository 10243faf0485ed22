#pragma once
// Giving a file a new name in the same folder only if that name is free, in one step that no
// other program can come between.
//
//   switch (MoveWithoutReplacing(folderFd, "a_web.jpg.0123456789ab.tmp", "a_web.jpg")) { ... }
//
// renameat2 with RENAME_NOREPLACE where the file system has it; otherwise a hard link under the
// new name (which fails when the name exists) and then removing the old name. Moved means the
// file has the new name only: when the old name cannot be removed, the new one is taken back and
// the move fails. Unsupported: the file system has neither way (FAT, exFAT, some network mounts).
// After Failed, errno says why.

namespace varnelio {

enum class MoveResult { Moved, NameTaken, Unsupported, Failed };
enum class MoveMethod { Rename, Link, None };

MoveResult MoveWithoutReplacing(int folder, const char* from, const char* to,
                                MoveMethod first = MoveMethod::Rename);

// Tests only: called between the link and the removal of the old name (null for none).
void SetBetweenLinkAndUnlinkForTests(void (*hook)());

} // namespace varnelio
