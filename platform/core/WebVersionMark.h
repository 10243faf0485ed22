#pragma once
// The batch's web versions carry a mark of their own, an extended attribute where the file system
// keeps them, so that a later walk passes over them wherever they lie, whatever suffix or output
// folder that run is given. A copy made without its attributes is a photo again; a file system
// without them (FAT, exFAT) keeps no mark, and the name rule alone applies there.
//
//   MarkAsWebVersion(fd);                              // before the file takes its name
//   if (IsMarkedWebVersion(folderFd, "a_web.jpg")) ... // passed over

namespace varnelio {

// Best effort: a file system that keeps no attributes leaves the file unmarked.
void MarkAsWebVersion(int fd);

// Whether the folder's file of that name (a link followed) carries the mark.
bool IsMarkedWebVersion(int folder, const char* name);

} // namespace varnelio
