#pragma once
// Giving a file a new name in the same folder only if that name is free, in one step that no
// other program can come between.
//
//   switch (MoveWithoutReplacing(folderFd, "a_web.jpg.0123456789ab.tmp", "a_web.jpg")) { ... }
//
// renameat2 with RENAME_NOREPLACE where the file system has it; otherwise a hard link under the
// new name (which fails when the name exists) and then removing the old name.

namespace varnelio {

enum class MoveResult { Moved, NameTaken, Failed };
enum class MoveMethod { Rename, Link };

MoveResult MoveWithoutReplacing(int folder, const char* from, const char* to,
                                MoveMethod first = MoveMethod::Rename);

} // namespace varnelio
