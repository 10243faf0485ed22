#pragma once
// The Windows forms of steps the durable write takes (FileWritingWindows.cpp): a temporary file
// made to stay, and a file renamed through its own handle, which its writer holds locked.
//
//   if (RenameOpenFile(temp.Descriptor(), folderFd, "a_web.jpg", false) == MoveResult::Moved) ...

#include "platform/core/RenameNoReplace.h"

namespace varnelio {

// The temporary file (TemporaryFile's descriptor) is no longer removed when it closes.
bool KeepTemporaryFile(int fd);

// Gives the open file the name `to` in the folder, replacing a file there only when asked; after
// Failed, errno says why.
MoveResult RenameOpenFile(int fd, int folder, const char* to, bool replace);

} // namespace varnelio
